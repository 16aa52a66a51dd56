#pragma once
#include <QByteArrayView>
#include <QString>

// Replaces the file FileName with Bytes, whole or not at all, for files whose loss part way loses
// data. The bytes go to a new temporary file beside it (created exclusively, mode 0600); every
// write is checked, the file is synced and closed, and only then renamed over FileName, whose
// folder is synced after. On any failure (a full disk, a size limit, a folder that cannot be
// written) the temporary file is removed, FileName stays as it was, false is answered and Error,
// when given, says what failed. A symbolic link at FileName is replaced, never written through.
bool WriteFileWhole(const QString& FileName, QByteArrayView Bytes, QString* Error = nullptr);
