#pragma once
#include <QByteArray>
#include <QString>

struct sqlite3;

// Encrypted table files: a SQLite VFS of ours over the "unix" VFS and OpenSSL.
//
// Table file layout: a clear header block of 4096 bytes, then SQLite's pages, each stored as
// AES-256-GCM ciphertext of its first (page size - 28) bytes followed by the 12-byte nonce and the
// 16-byte tag in the page's reserved bytes. Every write draws a fresh random nonce; the page number
// is the associated data, so pages cannot be swapped within a file. SQLite's own 100-byte header
// is encrypted with page 1; the clear block says what is needed before decryption:
//     0  magic "NXTABLE" 0x1A          44  engine name, 32 bytes zero-padded
//     8  format version (1)            76  key check: HMAC-SHA256 under the check key over 0..75
//    12  page size                    108  zeros up to 4096
//    16  reserved bytes used (28)
//    20  key kind: 1 table password, 2 default key
//    24  PBKDF2 iterations (0 for the default key)
//    28  salt, 16 random bytes per file
// All numbers little-endian. The header is written with the first page, so a file that SQLite has
// created but never written is empty and takes any key.
//
// Keys: a table password (UTF-8) goes through PBKDF2-HMAC-SHA256 with the file's salt and the
// iteration count stored in the file (NxCryptPasswordIterations() when the file was made); the
// default key goes through HKDF-SHA256 with the file's salt. The 32-byte result is split by
// HMAC-SHA256 into the page key, the journal key and the check key. A wrong key fails the key
// check when the file is opened, before SQLite reads anything.
//
// Rollback journals: a clear block of 4096 bytes (magic, a random 16-byte IV, a check of the
// journal key), then the journal's bytes under AES-256-CTR with the IV advanced by the offset. A
// new IV is drawn whenever SQLite starts a journal over (a write of a journal header at offset 0),
// so a kept journal (PERSIST, exclusive locking) never reuses key stream. A journal whose check
// does not match the table's key is never taken for an empty one: reading it fails with
// SQLITE_IOERR_DATA, so a table is not opened past a journal it cannot play back. Temporary files
// (sorter, statement journals, temporary tables) use AES-256-CTR under a random key that lives only
// in memory. Super-journals hold file names only and pass unchanged.
//
// Not offered: write-ahead logging (WAL files are refused) and memory-mapped reads (the file
// methods are of version 1, so SQLite never maps the file and every read passes the cipher).

// Engine result for a key that does not open the file: a wrong table password, a password given
// for a table kept under the default key or the other way round, or another side's default key.
constexpr int kNxInvalidPassword = 10015;

// Bytes at the end of every page that the cipher needs (SQLITE_FCNTL_RESERVE_BYTES).
constexpr int kNxCryptReserveBytes = 28;

// The key of one table file: the table password when one is given, otherwise the default key of
// the encryption engine's side. Never logged.
struct TNxCryptKey
{
    QByteArray EngineName;  // written into the header of a new file; at most 32 bytes
    QString Password;  // the table password; empty for none
    QByteArray DefaultKey;  // used when Password is empty
};

// What the clear header of a table file tells without a key.
struct TNxCryptFileInfo
{
    QByteArray EngineName;
    bool HasPassword = false;
    int PageSize = 0;
    quint32 Iterations = 0;  // of the password key; 0 for the default key
};

enum class TNxCryptFileKind { Database, Journal, Temporary };

// Name of the encrypting VFS; registered with SQLite on the first call, never as the default.
const char* NxCryptVfsName();

// Opens the table file FileName through the encrypting VFS with Key. Flags are those of
// sqlite3_open_v2; with SQLITE_OPEN_CREATE a missing file is created. The connection is told to
// keep the reserved bytes the cipher needs before any page is written. Returns SQLITE_OK with *Db
// set; kNxInvalidPassword when Key does not open the file; SQLITE_MISUSE for a key without a
// password and without a default key or with an engine name over 32 bytes; otherwise SQLite's
// result code (SQLITE_CANTOPEN for a missing file without SQLITE_OPEN_CREATE and for a name that
// stands for no regular file, SQLITE_NOTADB for a file that is not a table file). *Db is null on
// failure. Close with sqlite3_close. The VFS opens only regular files (a pipe or a device in the
// place of a table or its journal is refused with SQLITE_CANTOPEN), and the table's own name is
// never followed as a symbolic link.
int NxCryptOpen(const QString& FileName, const TNxCryptKey& Key, int Flags, sqlite3** Db);

// Reads the clear header. SQLITE_OK with Info filled; SQLITE_CANTOPEN when the file cannot be
// read or is no regular file (a symbolic link, which is not followed, a pipe or a device, which
// are not waited on); SQLITE_EMPTY for an empty file; SQLITE_NOTADB when it is not a table file.
int NxCryptReadFileInfo(const QString& FileName, TNxCryptFileInfo* Info);

// Re-keys the table file FileName from OldKey to NewKey: holds an exclusive lock on the file,
// copies every page under NewKey (new salt, NewKey's engine name) into FileName + ".rekey" and
// renames the copy over the file, which keeps its permission bits. Either the file is replaced
// whole or it stays as it was. No other connection may hold the file open (it would keep the old
// file). Returns SQLITE_OK; kNxInvalidPassword when OldKey does not open the file; SQLITE_BUSY
// when the file is locked; SQLITE_MISUSE for an unusable NewKey; otherwise SQLite's result code.
int NxCryptChangeKey(const QString& FileName, const TNxCryptKey& OldKey, const TNxCryptKey& NewKey);

// Offers Key for FileName to the VFS on the calling thread while the object lives, for opens that
// do not go through NxCryptOpen (ATTACH of another table file, VACUUM INTO). A new database
// opened this way must get its reserved bytes (SQLITE_FCNTL_RESERVE_BYTES, kNxCryptReserveBytes)
// before its first write, or the write fails (VACUUM INTO takes those of its source). An open
// without an offered key fails with SQLITE_CANTOPEN; with a wrong key it fails with SQLITE_AUTH.
class TNxCryptKeyOffer
{
public:
    TNxCryptKeyOffer(const QString& FileName, const TNxCryptKey& Key);
    ~TNxCryptKeyOffer();
    TNxCryptKeyOffer(const TNxCryptKeyOffer&) = delete;
    TNxCryptKeyOffer& operator=(const TNxCryptKeyOffer&) = delete;

private:
    QByteArray FFullName;
};

// The PBKDF2 iteration count for the password key of files made from now on; every file keeps the
// count it was made with, so files made under another count stay readable. A process setting,
// kNxDefaultPasswordIterations until changed. Counts outside 1..10000000 are refused (false).
constexpr quint32 kNxDefaultPasswordIterations = 600000;
quint32 NxCryptPasswordIterations();
bool NxCryptSetPasswordIterations(quint32 Iterations);

// For tests: called after every successful write through the VFS, on the writing thread, with the
// kind of file written. Null (the start) calls nothing.
using TNxCryptWriteHook = void (*)(TNxCryptFileKind Kind);
void NxCryptSetWriteHook(TNxCryptWriteHook Hook);
