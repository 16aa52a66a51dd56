#pragma once

// How many times this process has read and parsed a settings file, for tests and measurements: a
// registry opened on a file that has not changed since this process last read or wrote it takes
// the values kept from then, without reading the file.
int RegistryFileReads();
