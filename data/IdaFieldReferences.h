#pragma once

struct TidaFieldInfo;

// True when the field's slot in a record buffer holds a reference (a string, text, blob or
// picture kept in the record), which RecordNullDynFields releases.
bool IdaFieldHoldsReference(const TidaFieldInfo& Info);
