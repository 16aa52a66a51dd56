#pragma once
#include "foundation/Streams.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

// Base64 with the standard alphabet, "=" padding and no line breaks.
//
// Decoding accepts only complete groups of four characters of the alphabet, with one or two "="
// at the very end; anything else (line breaks, blanks, other characters, a cut-off group) throws
// Exception naming the position, and nothing is written anywhere. Empty text decodes to nothing.

// Empty text for a Size of 0 or less.
QString EncodeBinToText(const void* Buffer, std::int64_t Size);
QString EncodeBinToText(const QByteArray& Bytes);
// The whole stream, read from position 0 (left at its end).
QString EncodeStreamToText(TStream& Stream);
// The same; empty text for a missing stream.
QString EncodeIStreamToText(IStream* Stream);
// Base64 of the text's UTF-16LE bytes.
QString EncodeUniStrToText(const QString& Text);
// Base64 of the text in the process's ANSI code page.
QString EncodeStrToText(const QString& Text);

QByteArray DecodeTextToBytes(const QString& Text);
// Decodes into Buffer, whose capacity is Size; on return Size holds the bytes written. Throws
// Exception "Data too small in DecodeTextToBin" (Buffer untouched) when the data do not fit.
void DecodeTextToBin(const QString& Text, void* Buffer, std::int64_t& Size);
// Writes the bytes at the stream's position.
void DecodeTextToStream(const QString& Text, TStream& Stream);
// The same; nothing for a missing stream.
void DecodeTextToIStream(const QString& Text, IStream* Stream);
// A new memory stream positioned at 0, or nullptr for empty text.
std::shared_ptr<IStream> DecodeTextToNewIStream(const QString& Text);
// The bytes as UTF-16LE; an odd last byte is dropped.
QString DecodeTextToUniStr(const QString& Text);
// The bytes in the ANSI code page; zero bytes before the last one become carriage returns.
QString DecodeTextToStr(const QString& Text);
