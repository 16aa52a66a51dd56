#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// The console's pictures live in Qt resource files (.rcc, data only) beside the program and in the
// resources built into it. A resource is named by its type and its name ("RCDATA"/"BMPIMGLIST").
// Lookups search, in this order, the program's own file (the executable's name with ".rcc"),
// the common file OrvinelComm3x64.rcc in the program's folder, and the built-in resources. A
// missing file is simply absent from the search. The built-in resources hold a copy of what the
// common file holds, so that a program copied without it still draws every button, and the file
// beside the program, when there, is what counts. Main thread.

inline const QString CommonResourceFileName = QStringLiteral("OrvinelComm3x64.rcc");
inline const QString ResourceTypeBitmap = QStringLiteral("BITMAP");
inline const QString ResourceTypeRcData = QStringLiteral("RCDATA");

enum TResourceModule { rmNone = -1, rmOwn, rmCommon, rmExe };

// Opens the program's own and the common resource file; called at start-up before any window.
// A second call first closes what the first opened (tests point the program's file elsewhere).
void LoadResourceLibraries();
// Closes both files.
void FreeResourceLibraries();

// The first module of the search order that holds resource Name of Type; rmNone when none does.
TResourceModule FindResourceModule(const QString& Name, const QString& Type);

// Empties Stream and fills it with the data of the RCDATA resource Name. True when the data is
// not empty.
bool LoadResourceToStream(const QString& Name, QByteArray& Stream);

// Loads Bitmap from the BITMAP resource Name when one exists, else from the RCDATA resource Name
// (picture data as stored). False, with a null Bitmap, when neither exists or the data is not a
// readable picture.
bool LoadResourceBitmap(const QString& Name, QImage& Bitmap);

// The data of resource Name of Type in one resource file of the program's folder, FileName being a
// bare file name. FileFound tells whether the file could be opened; a name with a folder part is
// refused as not found. Empty data when the file or the resource is missing. The common file
// (CommonResourceFileName) missing from the folder is read from its copy built into the program,
// and counts as found.
QByteArray LoadFileResource(
    const QString& FileName, const QString& Type, const QString& Name, bool& FileFound);
