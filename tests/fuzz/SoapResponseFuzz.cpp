#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the reader of SOAP responses: every input must end in a value or an
// ESoapError, never in a crash, a hang or unbounded memory.
namespace {

const char* const kNames[] = {"ssStopped", "ssRun", "ssError"};
const TSoapEnumInfo kEnum {"TServerState", kNames};
const TSoapParamInfo kParams[] = {
    {"Text", pkVar, stString, nullptr, "string"},
    {"Flag", pkOut, stBoolean, nullptr, "Boolean"},
    {"Count", pkVar, stInteger, nullptr, "Integer"},
    {"Crc", pkOut, stCardinal, nullptr, "Cardinal"},
    {"Size", pkOut, stInt64, nullptr, "Int64"},
    {"Stamp", pkOut, stDateTime, nullptr, "TDateTime"},
    {"Clock", pkOut, stTime, nullptr, "TTime"},
    {"State", pkOut, stEnum, &kEnum, "TServerState"},
    {"Data", pkOut, stBytes, nullptr, "array of bytes"},
};
const TSoapOperation kOperation {"Op", kParams, stStringArray, nullptr, "array of strings"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Xml(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    TSoapArgs Args;
    for (const TSoapParamInfo& Param : kParams)
        Args.push_back(TSoapValue::Zero(Param.Type, Param.Enum));
    try {
        ReadSoapResponse(Xml, kOperation, Args);
    } catch (const ESoapError&) {
    }
    return 0;
}
