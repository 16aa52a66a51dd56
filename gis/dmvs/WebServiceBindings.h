#pragma once

// Registers the web-service interfaces and types that the program carries, once per process, in
// this order: the server's administration interface, then the input-file validation binding,
// then the data-set production binding. The order matters: a lookup of a class by namespace and
// wire name yields the first registration, so for the message types that both bindings declare
// it yields the validation binding's class.
void RegisterWebServiceBindings();
