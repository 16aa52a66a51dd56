#pragma once
#include "platform/soap/SoapValue.h"

#include <span>
#include <vector>

// How a parameter is passed: by value ("const" or plain, both inputs), "var" (input and
// output) or "out" (output only).
enum TSoapParamKind : quint8 { pkValue, pkConst, pkVar, pkOut };

inline bool IsInputParam(TSoapParamKind Kind)
{
    return Kind != pkOut;
}

inline bool IsOutputParam(TSoapParamKind Kind)
{
    return Kind == pkVar || Kind == pkOut;
}

// One parameter of an operation as its interface declares it.
struct TSoapParamInfo
{
    const char* Name;  // the wire name of the parameter
    TSoapParamKind Kind;
    TSoapType Type;
    const TSoapEnumInfo* Enum;  // stEnum only
    const char* TypeName;  // the declared type as the interface spells it
};

// One operation of an invokable interface: its name, parameters in order and result.
struct TSoapOperation
{
    const char* Name;
    std::span<const TSoapParamInfo> Params;
    TSoapType ResultType;  // stVoid for a procedure
    const TSoapEnumInfo* ResultEnum;  // stEnum only
    const char* ResultTypeName;  // the declared type, empty for a procedure
};

// The arguments of one call, one per parameter in declaration order. Inputs are set by the
// caller; the call replaces the var and out arguments by the values that come back.
using TSoapArgs = std::vector<TSoapValue>;
