#include "platform/nexus/NxCryptVfs.h"

#include "foundation/DateTime.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHeaderSize = 4096;  // clear block before the pages and before journal data
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kPageReserve = kNonceSize + kTagSize;
static_assert(kPageReserve == kNxCryptReserveBytes);
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kEngineNameSize = 32;
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kMaxPbkdf2Iterations = 10000000;  // bounds the work a header can ask for
constexpr std::uint32_t kKeyPassword = 1;
constexpr std::uint32_t kKeyDefault = 2;
constexpr int kMinPageSize = 512;
constexpr int kMaxPageSize = 65536;
// SQLite writes a whole journal header (at least 512 bytes) when it starts a journal and 28 zero
// bytes when it ends a kept one; the only shorter write at offset 0 is the record count update.
constexpr int kJournalRestartSize = 28;
constexpr int kMasterCacheSize = 16;

constexpr char kTableMagic[8] = {'N', 'X', 'T', 'A', 'B', 'L', 'E', '\x1a'};
constexpr char kJournalMagic[8] = {'N', 'X', 'J', 'O', 'U', 'R', 'N', '\x1a'};

// Table header offsets.
constexpr int kHdrVersion = 8;
constexpr int kHdrPageSize = 12;
constexpr int kHdrReserve = 16;
constexpr int kHdrKeyKind = 20;
constexpr int kHdrIterations = 24;
constexpr int kHdrSalt = 28;
constexpr int kHdrEngineName = 44;
constexpr int kHdrCheck = 76;
// Journal header offsets.
constexpr int kJhdrVersion = 8;
constexpr int kJhdrIv = 16;
constexpr int kJhdrCheck = 32;
constexpr int kJournalCheckSize = 16;

// SQLite page 1 keeps its count of reserved bytes per page here.
constexpr int kSqliteReserveOffset = 20;

using TKey = std::array<std::uint8_t, kKeySize>;
using TSalt = std::array<std::uint8_t, kSaltSize>;
using TIv = std::array<std::uint8_t, kIvSize>;

std::atomic<TNxCryptWriteHook> WriteHook {nullptr};
std::atomic<std::uint32_t> PasswordIterations {kNxDefaultPasswordIterations};

void PutU32(std::uint8_t* Out, std::uint32_t Value)
{
    for (int I = 0; I < 4; ++I)
        Out[I] = static_cast<std::uint8_t>(Value >> (8 * I));
}

std::uint32_t GetU32(const std::uint8_t* In)
{
    std::uint32_t Value = 0;
    for (int I = 3; I >= 0; --I)
        Value = (Value << 8) | In[I];
    return Value;
}

bool IsValidPageSize(std::int64_t Size)
{
    return Size >= kMinPageSize && Size <= kMaxPageSize && (Size & (Size - 1)) == 0;
}

bool AllZero(const std::uint8_t* Data, std::size_t Size)
{
    for (std::size_t I = 0; I < Size; ++I)
        if (Data[I] != 0)
            return false;
    return true;
}

// Wipes a key when it goes out of scope.
struct TKeyWiper
{
    TKey& Key;
    ~TKeyWiper() { OPENSSL_cleanse(Key.data(), Key.size()); }
};

bool Hmac(const TKey& Key, const std::uint8_t* Data, std::size_t Size, TKey& Out)
{
    unsigned int Length = 0;
    return HMAC(EVP_sha256(), Key.data(), static_cast<int>(Key.size()), Data, Size, Out.data(),
               &Length)
        != nullptr
        && Length == Out.size();
}

bool HmacLabel(const TKey& Key, const char* Label, TKey& Out)
{
    return Hmac(Key, reinterpret_cast<const std::uint8_t*>(Label), std::strlen(Label), Out);
}

// The keys of one table file, split from its master key.
struct TTableKeys
{
    TKey Page {};
    TKey Journal {};
    TKey Check {};

    ~TTableKeys()
    {
        OPENSSL_cleanse(Page.data(), Page.size());
        OPENSSL_cleanse(Journal.data(), Journal.size());
        OPENSSL_cleanse(Check.data(), Check.size());
    }
    bool Split(const TKey& Master)
    {
        return HmacLabel(Master, "nx page key", Page)
            && HmacLabel(Master, "nx journal key", Journal)
            && HmacLabel(Master, "nx key check", Check);
    }
};

// PBKDF2 is slow on purpose; the master keys of recently opened files are kept in memory so that
// reopening a table does not pay it again. Entries are found by a hash of everything that went in.
class TMasterKeyCache
{
public:
    bool Find(const TKey& Id, TKey& Master)
    {
        std::lock_guard Lock(FMutex);
        for (const auto& Entry : FEntries)
            if (CRYPTO_memcmp(Entry.first.data(), Id.data(), Id.size()) == 0) {
                Master = Entry.second;
                return true;
            }
        return false;
    }
    void Add(const TKey& Id, const TKey& Master)
    {
        std::lock_guard Lock(FMutex);
        FEntries.emplace_front(Id, Master);
        if (FEntries.size() > kMasterCacheSize) {
            OPENSSL_cleanse(FEntries.back().second.data(), kKeySize);
            FEntries.pop_back();
        }
    }

private:
    std::mutex FMutex;
    std::deque<std::pair<TKey, TKey>> FEntries;
};

TMasterKeyCache& MasterKeyCache()
{
    static TMasterKeyCache Cache;
    return Cache;
}

bool DerivePasswordMaster(
    const QByteArray& Password, const TSalt& Salt, std::uint32_t Iterations, TKey& Master)
{
    std::vector<std::uint8_t> IdInput(8 + Salt.size() + static_cast<std::size_t>(Password.size()));
    PutU32(IdInput.data(), kKeyPassword);
    PutU32(IdInput.data() + 4, Iterations);
    std::memcpy(IdInput.data() + 8, Salt.data(), Salt.size());
    std::memcpy(IdInput.data() + 8 + Salt.size(), Password.constData(),
        static_cast<std::size_t>(Password.size()));
    TKey Id {};
    unsigned int IdLength = 0;
    const bool Hashed
        = EVP_Digest(IdInput.data(), IdInput.size(), Id.data(), &IdLength, EVP_sha256(), nullptr)
        == 1;
    OPENSSL_cleanse(IdInput.data(), IdInput.size());
    if (!Hashed)
        return false;
    if (MasterKeyCache().Find(Id, Master))
        return true;
    if (PKCS5_PBKDF2_HMAC(Password.constData(), static_cast<int>(Password.size()), Salt.data(),
            static_cast<int>(Salt.size()), static_cast<int>(Iterations), EVP_sha256(),
            static_cast<int>(Master.size()), Master.data())
        != 1)
        return false;
    MasterKeyCache().Add(Id, Master);
    return true;
}

bool DeriveDefaultMaster(const QByteArray& DefaultKey, const TSalt& Salt, TKey& Master)
{
    static const char Info[] = "nx table default key";
    EVP_PKEY_CTX* Context = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    if (Context == nullptr)
        return false;
    std::size_t Length = Master.size();
    const bool Done = EVP_PKEY_derive_init(Context) == 1
        && EVP_PKEY_CTX_set_hkdf_md(Context, EVP_sha256()) == 1
        && EVP_PKEY_CTX_set1_hkdf_salt(Context, Salt.data(), static_cast<int>(Salt.size())) == 1
        && EVP_PKEY_CTX_set1_hkdf_key(Context,
               reinterpret_cast<const unsigned char*>(DefaultKey.constData()),
               static_cast<int>(DefaultKey.size()))
            == 1
        && EVP_PKEY_CTX_add1_hkdf_info(
               Context, reinterpret_cast<const unsigned char*>(Info), sizeof(Info) - 1)
            == 1
        && EVP_PKEY_derive(Context, Master.data(), &Length) == 1 && Length == Master.size();
    EVP_PKEY_CTX_free(Context);
    return Done;
}

// The clear header of a table file.
struct TTableHeader
{
    std::uint32_t PageSize = 0;
    std::uint32_t KeyKind = 0;
    std::uint32_t Iterations = 0;
    TSalt Salt {};
    QByteArray EngineName;

    // Fills Block (kHeaderSize bytes) with the header and its key check.
    bool Write(const TTableKeys& Keys, std::uint8_t* Block) const
    {
        std::memset(Block, 0, kHeaderSize);
        std::memcpy(Block, kTableMagic, sizeof(kTableMagic));
        PutU32(Block + kHdrVersion, kFormatVersion);
        PutU32(Block + kHdrPageSize, PageSize);
        PutU32(Block + kHdrReserve, kPageReserve);
        PutU32(Block + kHdrKeyKind, KeyKind);
        PutU32(Block + kHdrIterations, Iterations);
        std::memcpy(Block + kHdrSalt, Salt.data(), Salt.size());
        std::memcpy(Block + kHdrEngineName, EngineName.constData(),
            static_cast<std::size_t>(std::min<qsizetype>(EngineName.size(), kEngineNameSize)));
        TKey Check {};
        if (!Hmac(Keys.Check, Block, kHdrCheck, Check))
            return false;
        std::memcpy(Block + kHdrCheck, Check.data(), Check.size());
        return true;
    }
    // Reads the fields of Block; false when it is not a header of this format.
    bool Read(const std::uint8_t* Block)
    {
        if (std::memcmp(Block, kTableMagic, sizeof(kTableMagic)) != 0
            || GetU32(Block + kHdrVersion) != kFormatVersion
            || GetU32(Block + kHdrReserve) != kPageReserve)
            return false;
        PageSize = GetU32(Block + kHdrPageSize);
        KeyKind = GetU32(Block + kHdrKeyKind);
        Iterations = GetU32(Block + kHdrIterations);
        std::memcpy(Salt.data(), Block + kHdrSalt, Salt.size());
        const auto* Name = reinterpret_cast<const char*>(Block + kHdrEngineName);
        EngineName = QByteArray(Name, static_cast<qsizetype>(strnlen(Name, kEngineNameSize)));
        if (!IsValidPageSize(PageSize))
            return false;
        if (KeyKind == kKeyPassword)
            return Iterations >= 1 && Iterations <= kMaxPbkdf2Iterations;
        return KeyKind == kKeyDefault && Iterations == 0;
    }
    // Derives the keys that Key gives for this header: SQLITE_OK, SQLITE_AUTH when the key is of
    // the other kind, SQLITE_NOMEM when the cipher library fails.
    int DeriveKeys(const TNxCryptKey& Key, TTableKeys& Keys) const
    {
        const bool HasPassword = !Key.Password.isEmpty();
        if (HasPassword != (KeyKind == kKeyPassword))
            return SQLITE_AUTH;
        TKey Master {};
        TKeyWiper Wiper {Master};
        const bool Derived = HasPassword
            ? DerivePasswordMaster(Key.Password.toUtf8(), Salt, Iterations, Master)
            : DeriveDefaultMaster(Key.DefaultKey, Salt, Master);
        return Derived && Keys.Split(Master) ? SQLITE_OK : SQLITE_NOMEM;
    }
    // True when Block's key check matches Keys.
    static bool Verify(const TTableKeys& Keys, const std::uint8_t* Block)
    {
        TKey Check {};
        return Hmac(Keys.Check, Block, kHdrCheck, Check)
            && CRYPTO_memcmp(Check.data(), Block + kHdrCheck, Check.size()) == 0;
    }
};

// Keys offered to the VFS on this thread, by full path name; the last offer wins.
thread_local std::map<QByteArray, std::vector<TNxCryptKey>> KeyOffers;

const TNxCryptKey* FindOffer(const char* FullName)
{
    const auto Found = KeyOffers.find(QByteArray(FullName));
    return Found == KeyOffers.end() || Found->second.empty() ? nullptr : &Found->second.back();
}

sqlite3_vfs* BaseVfs = nullptr;

// Full path name as SQLite's pager makes it through the VFS; empty on failure.
QByteArray FullPathName(const QString& FileName)
{
    NxCryptVfsName();
    const QByteArray Name = QFile::encodeName(QFileInfo(FileName).absoluteFilePath());
    std::vector<char> Out(static_cast<std::size_t>(BaseVfs->mxPathname) + 1, '\0');
    const int Result = BaseVfs->xFullPathname(
        BaseVfs, Name.constData(), static_cast<int>(Out.size()), Out.data());
    if (Result != SQLITE_OK && Result != SQLITE_OK_SYMLINK)
        return {};
    return QByteArray(Out.data());
}

// What a file of the VFS does; one object per open file. Calls come from SQLite, one at a time
// per file. Every result is a SQLite result code.
class TFileBody
{
public:
    explicit TFileBody(sqlite3_file* Real)
        : FReal(Real)
    {
    }
    virtual ~TFileBody() = default;
    TFileBody(const TFileBody&) = delete;
    TFileBody& operator=(const TFileBody&) = delete;

    virtual int Read(void* Buffer, int Amount, sqlite3_int64 Offset) = 0;
    virtual int Write(const void* Buffer, int Amount, sqlite3_int64 Offset) = 0;
    virtual int Truncate(sqlite3_int64 Size) = 0;
    virtual int FileSize(sqlite3_int64* Size) = 0;
    virtual int FileControl(int Op, void* Argument)
    {
        return FReal->pMethods->xFileControl(FReal, Op, Argument);
    }

    int Close() { return FReal->pMethods->xClose(FReal); }
    int Sync(int Flags) { return FReal->pMethods->xSync(FReal, Flags); }
    int Lock(int Level) { return FReal->pMethods->xLock(FReal, Level); }
    int Unlock(int Level) { return FReal->pMethods->xUnlock(FReal, Level); }
    int CheckReservedLock(int* Out) { return FReal->pMethods->xCheckReservedLock(FReal, Out); }
    int SectorSize() { return FReal->pMethods->xSectorSize(FReal); }
    int DeviceCharacteristics()
    {
        // Atomic and batch-atomic writes would let SQLite skip the journal; keep it simple.
        constexpr int Atomic = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K
            | SQLITE_IOCAP_ATOMIC2K | SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K
            | SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K | SQLITE_IOCAP_ATOMIC64K
            | SQLITE_IOCAP_BATCH_ATOMIC | SQLITE_IOCAP_SAFE_APPEND;
        return FReal->pMethods->xDeviceCharacteristics(FReal) & ~Atomic;
    }

protected:
    int RealSize(sqlite3_int64* Size) { return FReal->pMethods->xFileSize(FReal, Size); }
    int RealRead(void* Buffer, int Amount, sqlite3_int64 Offset)
    {
        return FReal->pMethods->xRead(FReal, Buffer, Amount, Offset);
    }
    int RealWrite(const void* Buffer, int Amount, sqlite3_int64 Offset)
    {
        return FReal->pMethods->xWrite(FReal, Buffer, Amount, Offset);
    }
    int RealTruncate(sqlite3_int64 Size) { return FReal->pMethods->xTruncate(FReal, Size); }
    static void Written(int Result, TNxCryptFileKind Kind)
    {
        const TNxCryptWriteHook Hook = WriteHook.load();
        if (Result == SQLITE_OK && Hook != nullptr)
            Hook(Kind);
    }

    sqlite3_file* FReal;
};

// A table file: pages under AES-256-GCM behind the clear header.
class TDatabaseFile final : public TFileBody
{
public:
    explicit TDatabaseFile(sqlite3_file* Real)
        : TFileBody(Real)
    {
    }
    ~TDatabaseFile() override
    {
        EVP_CIPHER_CTX_free(FEncrypt);
        EVP_CIPHER_CTX_free(FDecrypt);
    }

    // Reads the header of an existing file and checks Key, or prepares the header of an empty one.
    int Open(const TNxCryptKey& Key)
    {
        sqlite3_int64 Size = 0;
        int Result = RealSize(&Size);
        if (Result != SQLITE_OK)
            return Result;
        if (Size == 0) {
            FPendingKey = Key;
            FHeader.KeyKind = Key.Password.isEmpty() ? kKeyDefault : kKeyPassword;
            FHeader.Iterations = Key.Password.isEmpty() ? 0 : PasswordIterations.load();
            FHeader.EngineName = Key.EngineName;
            if (RAND_bytes(FHeader.Salt.data(), static_cast<int>(FHeader.Salt.size())) != 1)
                return SQLITE_NOMEM;
            Result = FHeader.DeriveKeys(Key, FKeys);
            return Result == SQLITE_OK ? StartCiphers() : Result;
        }
        return LoadHeader(Key, Size);
    }

    const TTableKeys& Keys() const { return FKeys; }

    int Read(void* Buffer, int Amount, sqlite3_int64 Offset) override
    {
        int Result = EnsureHeader();
        if (Result != SQLITE_OK)
            return Result;
        auto* Out = static_cast<std::uint8_t*>(Buffer);
        if (!FHeaderOnDisk) {
            std::memset(Out, 0, static_cast<std::size_t>(Amount));
            return SQLITE_IOERR_SHORT_READ;
        }
        const std::int64_t PageSize = FHeader.PageSize;
        if (Offset % PageSize == 0 && Amount == PageSize)
            return ReadPage(Offset / PageSize + 1, Out);
        if (Offset + Amount <= PageSize && FirstPageUnchanged()) {
            std::memcpy(Out, FFirstPage.data() + Offset, static_cast<std::size_t>(Amount));
            return SQLITE_OK;
        }
        // A part of a page (SQLite peeks at the header of page 1): decrypt the page, copy the part.
        // A part that cannot be authenticated reads as zeros, which SQLite takes as no header yet;
        // the full read of that page reports the damage.
        Result = SQLITE_OK;
        std::int64_t Done = 0;
        while (Done < Amount) {
            const std::int64_t Position = Offset + Done;
            const std::int64_t InPage = Position % PageSize;
            const std::int64_t Part = std::min<std::int64_t>(PageSize - InPage, Amount - Done);
            int PageResult = ReadPage(Position / PageSize + 1, FScratch.data());
            if (PageResult == SQLITE_IOERR_DATA) {
                std::memset(FScratch.data(), 0, FScratch.size());
                PageResult = SQLITE_IOERR_SHORT_READ;
            } else if (PageResult != SQLITE_OK && PageResult != SQLITE_IOERR_SHORT_READ) {
                return PageResult;
            }
            if (PageResult == SQLITE_IOERR_SHORT_READ)
                Result = PageResult;
            std::memcpy(Out + Done, FScratch.data() + InPage, static_cast<std::size_t>(Part));
            Done += Part;
        }
        return Result;
    }

    int Write(const void* Buffer, int Amount, sqlite3_int64 Offset) override
    {
        int Result = EnsureHeader();
        if (Result != SQLITE_OK)
            return Result;
        const auto* Page = static_cast<const std::uint8_t*>(Buffer);
        // Page 1 says how many bytes SQLite leaves free at the end of every page; the nonce and
        // the tag need them. Checking every write of page 1 from the first one on keeps it so.
        if (Offset == 0
            && (Amount <= kSqliteReserveOffset || Page[kSqliteReserveOffset] < kPageReserve))
            return SQLITE_IOERR_WRITE;
        if (Offset == 0
            && (!FHeaderOnDisk || static_cast<std::uint32_t>(Amount) != FHeader.PageSize)) {
            // The first page fixes the page size; it may change only while no page is stored.
            Result = StartFile(Amount);
            if (Result != SQLITE_OK)
                return Result;
        }
        if (!FHeaderOnDisk || Amount != static_cast<int>(FHeader.PageSize) || Offset % Amount != 0)
            return SQLITE_IOERR_WRITE;
        Result = EncryptPage(Offset / Amount + 1, Page);
        if (Result != SQLITE_OK)
            return Result;
        Result = RealWrite(FScratch.data(), Amount, Offset + kHeaderSize);
        if (Offset == 0) {
            FFirstKnown = false;
            if (Result == SQLITE_OK)
                KeepFirstPage(Page, FScratch.data() + Amount - kPageReserve);
        }
        Written(Result, TNxCryptFileKind::Database);
        return Result;
    }

    int Truncate(sqlite3_int64 Size) override
    {
        const int Result = EnsureHeader();
        if (Result != SQLITE_OK || !FHeaderOnDisk)
            return Result;  // nothing stored yet
        if (Size == 0)
            FFirstKnown = false;
        return RealTruncate(Size + kHeaderSize);
    }

    int FileSize(sqlite3_int64* Size) override
    {
        *Size = 0;
        int Result = EnsureHeader();
        if (Result != SQLITE_OK || !FHeaderOnDisk)
            return Result;
        sqlite3_int64 Physical = 0;
        Result = RealSize(&Physical);
        if (Result == SQLITE_OK)
            *Size = std::max<sqlite3_int64>(0, Physical - kHeaderSize);
        return Result;
    }

    int FileControl(int Op, void* Argument) override
    {
        if (Op == SQLITE_FCNTL_MMAP_SIZE) {
            *static_cast<sqlite3_int64*>(Argument) = 0;  // never mapped
            return SQLITE_OK;
        }
        if (Op == SQLITE_FCNTL_SIZE_HINT) {
            // Growing a file that has no header yet would leave it unreadable.
            if (!FHeaderOnDisk)
                return SQLITE_OK;
            sqlite3_int64 Hint = *static_cast<sqlite3_int64*>(Argument) + kHeaderSize;
            return TFileBody::FileControl(Op, &Hint);
        }
        return TFileBody::FileControl(Op, Argument);
    }

private:
    int StartCiphers()
    {
        if (FEncrypt == nullptr)
            FEncrypt = EVP_CIPHER_CTX_new();
        if (FDecrypt == nullptr)
            FDecrypt = EVP_CIPHER_CTX_new();
        if (FEncrypt == nullptr || FDecrypt == nullptr
            || EVP_EncryptInit_ex(FEncrypt, EVP_aes_256_gcm(), nullptr, FKeys.Page.data(), nullptr)
                != 1
            || EVP_DecryptInit_ex(FDecrypt, EVP_aes_256_gcm(), nullptr, FKeys.Page.data(), nullptr)
                != 1)
            return SQLITE_NOMEM;
        return SQLITE_OK;
    }

    int LoadHeader(const TNxCryptKey& Key, sqlite3_int64 PhysicalSize)
    {
        if (PhysicalSize < kHeaderSize)
            return SQLITE_NOTADB;
        std::array<std::uint8_t, kHeaderSize> Block {};
        int Result = RealRead(Block.data(), kHeaderSize, 0);
        if (Result != SQLITE_OK)
            return Result == SQLITE_IOERR_SHORT_READ ? SQLITE_NOTADB : Result;
        TTableHeader Header;
        if (!Header.Read(Block.data()))
            return SQLITE_NOTADB;
        Result = Header.DeriveKeys(Key, FKeys);
        if (Result != SQLITE_OK)
            return Result;
        if (!TTableHeader::Verify(FKeys, Block.data()))
            return SQLITE_AUTH;
        FHeader = Header;
        FHeaderOnDisk = true;
        FPendingKey.reset();
        Result = ResizeScratch(FHeader.PageSize);
        return Result == SQLITE_OK ? StartCiphers() : Result;
    }

    // Picks up a header that another connection wrote since this one found the file empty.
    int EnsureHeader()
    {
        if (FHeaderOnDisk)
            return SQLITE_OK;
        sqlite3_int64 Size = 0;
        const int Result = RealSize(&Size);
        if (Result != SQLITE_OK || Size == 0)
            return Result;
        const int Loaded = LoadHeader(*FPendingKey, Size);
        return Loaded == SQLITE_NOTADB ? SQLITE_IOERR_DATA : Loaded;
    }

    // Writes the header for a first page of PageSize bytes.
    int StartFile(int PageSize)
    {
        if (!IsValidPageSize(PageSize))
            return SQLITE_IOERR_WRITE;
        if (FHeaderOnDisk) {
            sqlite3_int64 Size = 0;
            const int Result = RealSize(&Size);
            if (Result != SQLITE_OK)
                return Result;
            if (Size > kHeaderSize)
                return SQLITE_IOERR_WRITE;
        }
        int Result = ResizeScratch(PageSize);
        if (Result != SQLITE_OK)
            return Result;
        TTableHeader Header = FHeader;
        Header.PageSize = static_cast<std::uint32_t>(PageSize);
        std::array<std::uint8_t, kHeaderSize> Block {};
        if (!Header.Write(FKeys, Block.data()))
            return SQLITE_NOMEM;
        Result = RealWrite(Block.data(), kHeaderSize, 0);
        if (Result != SQLITE_OK)
            return Result;
        FHeader = Header;
        FHeaderOnDisk = true;
        FPendingKey.reset();
        FFirstKnown = false;
        return SQLITE_OK;
    }

    // Keeps the plain content of page 1 with the nonce and tag (Seal) it is stored under.
    void KeepFirstPage(const std::uint8_t* Page, const std::uint8_t* Seal)
    {
        const std::size_t Body = FHeader.PageSize - kPageReserve;
        try {
            FFirstPage.assign(Page, Page + Body);
            FFirstPage.resize(FHeader.PageSize, 0);
        } catch (const std::bad_alloc&) {
            FFirstKnown = false;
            return;
        }
        std::memcpy(FFirstSeal.data(), Seal, FFirstSeal.size());
        FFirstKnown = true;
    }

    // True when the file still holds page 1 under the kept nonce and tag, so that the kept content
    // is the page's. Every write of a page draws a new nonce, whoever writes it.
    bool FirstPageUnchanged()
    {
        if (!FFirstKnown)
            return false;
        std::array<std::uint8_t, kPageReserve> Seal {};
        const int Result = RealRead(Seal.data(), kPageReserve,
            kHeaderSize + static_cast<sqlite3_int64>(FHeader.PageSize) - kPageReserve);
        return Result == SQLITE_OK
            && CRYPTO_memcmp(Seal.data(), FFirstSeal.data(), Seal.size()) == 0;
    }

    int ResizeScratch(std::uint32_t PageSize)
    {
        try {
            FScratch.resize(PageSize);
        } catch (const std::bad_alloc&) {
            return SQLITE_IOERR_NOMEM;
        }
        return SQLITE_OK;
    }

    static void PageNumberBytes(std::int64_t PageNumber, std::uint8_t* Out)
    {
        for (int I = 0; I < 8; ++I)
            Out[I] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(PageNumber) >> (8 * I));
    }

    // Encrypts Page into FScratch.
    int EncryptPage(std::int64_t PageNumber, const std::uint8_t* Page)
    {
        const int Body = static_cast<int>(FHeader.PageSize) - kPageReserve;
        std::uint8_t* Nonce = FScratch.data() + Body;
        std::uint8_t* Tag = Nonce + kNonceSize;
        std::uint8_t Aad[8];
        PageNumberBytes(PageNumber, Aad);
        int Length = 0;
        if (RAND_bytes(Nonce, kNonceSize) != 1
            || EVP_EncryptInit_ex(FEncrypt, nullptr, nullptr, nullptr, Nonce) != 1
            || EVP_EncryptUpdate(FEncrypt, nullptr, &Length, Aad, sizeof(Aad)) != 1
            || EVP_EncryptUpdate(FEncrypt, FScratch.data(), &Length, Page, Body) != 1
            || EVP_EncryptFinal_ex(FEncrypt, FScratch.data() + Length, &Length) != 1
            || EVP_CIPHER_CTX_ctrl(FEncrypt, EVP_CTRL_GCM_GET_TAG, kTagSize, Tag) != 1)
            return SQLITE_IOERR_WRITE;
        return SQLITE_OK;
    }

    // Reads and decrypts one whole page into Out. A page never written (all zeros on disk, as in
    // a hole) reads as zeros; a page that fails authentication gives SQLITE_IOERR_DATA.
    int ReadPage(std::int64_t PageNumber, std::uint8_t* Out)
    {
        const int PageSize = static_cast<int>(FHeader.PageSize);
        const int Body = PageSize - kPageReserve;
        const int Result = RealRead(Out, PageSize, (PageNumber - 1) * PageSize + kHeaderSize);
        if (Result != SQLITE_OK && Result != SQLITE_IOERR_SHORT_READ)
            return Result;
        std::uint8_t* Nonce = Out + Body;
        if (AllZero(Nonce, kPageReserve)) {
            if (!AllZero(Out, static_cast<std::size_t>(Body)))
                return SQLITE_IOERR_DATA;
            return Result;
        }
        if (Result == SQLITE_IOERR_SHORT_READ)
            return SQLITE_IOERR_DATA;  // a torn last page
        std::array<std::uint8_t, kPageReserve> Seal {};
        std::memcpy(Seal.data(), Nonce, Seal.size());
        std::uint8_t Aad[8];
        PageNumberBytes(PageNumber, Aad);
        int Length = 0;
        const bool Opened = EVP_DecryptInit_ex(FDecrypt, nullptr, nullptr, nullptr, Nonce) == 1
            && EVP_CIPHER_CTX_ctrl(FDecrypt, EVP_CTRL_GCM_SET_TAG, kTagSize, Nonce + kNonceSize)
                == 1
            && EVP_DecryptUpdate(FDecrypt, nullptr, &Length, Aad, sizeof(Aad)) == 1
            && EVP_DecryptUpdate(FDecrypt, Out, &Length, Out, Body) == 1
            && EVP_DecryptFinal_ex(FDecrypt, Out + Length, &Length) == 1;
        std::memset(Nonce, 0, kPageReserve);
        if (!Opened) {
            std::memset(Out, 0, static_cast<std::size_t>(PageSize));
            return SQLITE_IOERR_DATA;
        }
        if (PageNumber == 1)
            KeepFirstPage(Out, Seal.data());
        return SQLITE_OK;
    }

    TTableHeader FHeader;
    TTableKeys FKeys;
    bool FHeaderOnDisk = false;
    std::optional<TNxCryptKey> FPendingKey;  // kept while the file is still empty
    std::vector<std::uint8_t> FScratch;  // one page
    // SQLite reads a part of page 1 (its change counter) at the start of every read transaction;
    // while the file holds page 1 unchanged, that part comes from here without a decryption.
    std::vector<std::uint8_t> FFirstPage;
    std::array<std::uint8_t, kPageReserve> FFirstSeal {};
    bool FFirstKnown = false;
    EVP_CIPHER_CTX* FEncrypt = nullptr;
    EVP_CIPHER_CTX* FDecrypt = nullptr;
};

// A journal or temporary file: every byte under AES-256-CTR, the counter taken from the offset.
// A journal keeps its IV in a clear block before the data; a temporary file keeps a random key
// and IV in memory only.
class TStreamFile final : public TFileBody
{
public:
    TStreamFile(sqlite3_file* Real, TNxCryptFileKind Kind)
        : TFileBody(Real)
        , FKind(Kind)
    {
    }
    ~TStreamFile() override
    {
        OPENSSL_cleanse(FKey.data(), FKey.size());
        EVP_CIPHER_CTX_free(FCipher);
    }

    // A journal of the table whose journal key is Key.
    int OpenJournal(const TKey& Key)
    {
        FKey = Key;
        FShift = kHeaderSize;
        int Result = StartCipher();
        if (Result != SQLITE_OK)
            return Result;
        sqlite3_int64 Size = 0;
        Result = RealSize(&Size);
        if (Result != SQLITE_OK || Size < kHeaderSize)
            return Result;  // empty, or a header that never made it: no journal yet
        std::array<std::uint8_t, kHeaderSize> Block {};
        Result = RealRead(Block.data(), kHeaderSize, 0);
        if (Result != SQLITE_OK)
            return Result;
        if (AllZero(Block.data(), sizeof(kJournalMagic)))
            return SQLITE_OK;
        TIv Iv {};
        std::memcpy(Iv.data(), Block.data() + kJhdrIv, Iv.size());
        std::array<std::uint8_t, kHeaderSize> Expected {};
        if (!JournalHeader(Iv, Expected.data())
            || CRYPTO_memcmp(Expected.data(), Block.data(), kJhdrCheck + kJournalCheckSize) != 0) {
            FForeign = true;  // not written under this table's key
            return SQLITE_OK;
        }
        FIv = Iv;
        FHeaderOnDisk = true;
        return SQLITE_OK;
    }

    int OpenTemporary()
    {
        FShift = 0;
        FHeaderOnDisk = true;
        if (RAND_bytes(FKey.data(), static_cast<int>(FKey.size())) != 1
            || RAND_bytes(FIv.data(), static_cast<int>(FIv.size())) != 1)
            return SQLITE_NOMEM;
        return StartCipher();
    }

    int Read(void* Buffer, int Amount, sqlite3_int64 Offset) override
    {
        auto* Out = static_cast<std::uint8_t*>(Buffer);
        if (FForeign)
            return SQLITE_IOERR_DATA;
        if (!FHeaderOnDisk) {
            std::memset(Out, 0, static_cast<std::size_t>(Amount));
            return SQLITE_IOERR_SHORT_READ;
        }
        const int Result = RealRead(Out, Amount, Offset + FShift);
        if (Result != SQLITE_OK && Result != SQLITE_IOERR_SHORT_READ)
            return Result;
        std::int64_t Valid = Amount;
        if (Result == SQLITE_IOERR_SHORT_READ) {
            sqlite3_int64 Size = 0;
            const int SizeResult = FileSize(&Size);
            if (SizeResult != SQLITE_OK)
                return SizeResult;
            Valid = std::clamp<std::int64_t>(Size - Offset, 0, Amount);
        }
        if (Valid > 0 && !Crypt(Out, Out, static_cast<int>(Valid), Offset))
            return SQLITE_IOERR_READ;
        return Result;
    }

    int Write(const void* Buffer, int Amount, sqlite3_int64 Offset) override
    {
        int Result = SQLITE_OK;
        if (FKind == TNxCryptFileKind::Journal
            && (!FHeaderOnDisk || FForeign || (Offset == 0 && Amount >= kJournalRestartSize))) {
            // A journal starts (over): fresh IV, so no key stream is ever used twice.
            Result = RestartJournal();
            if (Result != SQLITE_OK)
                return Result;
        }
        try {
            FScratch.resize(static_cast<std::size_t>(Amount));
        } catch (const std::bad_alloc&) {
            return SQLITE_IOERR_NOMEM;
        }
        if (!Crypt(static_cast<const std::uint8_t*>(Buffer), FScratch.data(), Amount, Offset))
            return SQLITE_IOERR_WRITE;
        Result = RealWrite(FScratch.data(), Amount, Offset + FShift);
        Written(Result, FKind);
        return Result;
    }

    int Truncate(sqlite3_int64 Size) override
    {
        if (FShift == 0)
            return RealTruncate(Size);
        if (Size == 0) {
            FHeaderOnDisk = false;
            FForeign = false;
            return RealTruncate(0);
        }
        return RealTruncate(Size + FShift);
    }

    int FileSize(sqlite3_int64* Size) override
    {
        *Size = 0;
        if (!FHeaderOnDisk && !FForeign)
            return SQLITE_OK;
        sqlite3_int64 Physical = 0;
        const int Result = RealSize(&Physical);
        if (Result == SQLITE_OK)
            *Size = std::max<sqlite3_int64>(0, Physical - FShift);
        return Result;
    }

    int FileControl(int Op, void* Argument) override
    {
        if (Op == SQLITE_FCNTL_SIZE_HINT && FShift != 0) {
            sqlite3_int64 Hint = *static_cast<sqlite3_int64*>(Argument) + FShift;
            return TFileBody::FileControl(Op, &Hint);
        }
        return TFileBody::FileControl(Op, Argument);
    }

private:
    int StartCipher()
    {
        FCipher = EVP_CIPHER_CTX_new();
        if (FCipher == nullptr
            || EVP_EncryptInit_ex(FCipher, EVP_aes_256_ctr(), nullptr, FKey.data(), nullptr) != 1)
            return SQLITE_NOMEM;
        return SQLITE_OK;
    }

    // Fills Block (kHeaderSize bytes) with the journal header for Iv.
    bool JournalHeader(const TIv& Iv, std::uint8_t* Block) const
    {
        std::memset(Block, 0, kHeaderSize);
        std::memcpy(Block, kJournalMagic, sizeof(kJournalMagic));
        PutU32(Block + kJhdrVersion, kFormatVersion);
        std::memcpy(Block + kJhdrIv, Iv.data(), Iv.size());
        TKey Check {};
        if (!Hmac(FKey, Block, kJhdrCheck, Check))
            return false;
        std::memcpy(Block + kJhdrCheck, Check.data(), kJournalCheckSize);
        return true;
    }

    int RestartJournal()
    {
        TIv Iv {};
        std::array<std::uint8_t, kHeaderSize> Block {};
        if (RAND_bytes(Iv.data(), static_cast<int>(Iv.size())) != 1
            || !JournalHeader(Iv, Block.data()))
            return SQLITE_IOERR_WRITE;
        const int Result = RealWrite(Block.data(), kHeaderSize, 0);
        if (Result != SQLITE_OK)
            return Result;
        FIv = Iv;
        FHeaderOnDisk = true;
        FForeign = false;
        return SQLITE_OK;
    }

    // Runs the key stream at byte Position over Size bytes of In into Out (which may be In).
    bool Crypt(const std::uint8_t* In, std::uint8_t* Out, int Size, std::int64_t Position)
    {
        TIv Counter = FIv;
        std::uint64_t Add = static_cast<std::uint64_t>(Position) / kIvSize;
        for (int I = kIvSize - 1; I >= 0 && Add != 0; --I) {
            const std::uint64_t Sum = Counter[static_cast<std::size_t>(I)] + (Add & 0xff);
            Counter[static_cast<std::size_t>(I)] = static_cast<std::uint8_t>(Sum);
            Add = (Add >> 8) + (Sum >> 8);
        }
        int Length = 0;
        if (EVP_EncryptInit_ex(FCipher, nullptr, nullptr, nullptr, Counter.data()) != 1)
            return false;
        const int Skip = static_cast<int>(static_cast<std::uint64_t>(Position) % kIvSize);
        if (Skip != 0) {
            std::uint8_t Discard[kIvSize] = {};
            if (EVP_EncryptUpdate(FCipher, Discard, &Length, Discard, Skip) != 1)
                return false;
        }
        return EVP_EncryptUpdate(FCipher, Out, &Length, In, Size) == 1;
    }

    TNxCryptFileKind FKind;
    TKey FKey {};
    TIv FIv {};
    int FShift = 0;
    bool FHeaderOnDisk = false;
    bool FForeign = false;  // a journal whose header does not match the key: unreadable
    std::vector<std::uint8_t> FScratch;
    EVP_CIPHER_CTX* FCipher = nullptr;
};

// A file passed unchanged (super-journals, which hold file names only).
class TPlainFile final : public TFileBody
{
public:
    using TFileBody::TFileBody;

    int Read(void* Buffer, int Amount, sqlite3_int64 Offset) override
    {
        return RealRead(Buffer, Amount, Offset);
    }
    int Write(const void* Buffer, int Amount, sqlite3_int64 Offset) override
    {
        return RealWrite(Buffer, Amount, Offset);
    }
    int Truncate(sqlite3_int64 Size) override { return RealTruncate(Size); }
    int FileSize(sqlite3_int64* Size) override { return RealSize(Size); }
};

// The file object SQLite allocates (szOsFile bytes): ours, then the base VFS's file.
struct TCryptFile
{
    sqlite3_file Base;
    TFileBody* Body;
};

constexpr int kRealFileOffset = static_cast<int>((sizeof(TCryptFile) + 7) / 8 * 8);

TFileBody* BodyOf(sqlite3_file* File)
{
    return reinterpret_cast<TCryptFile*>(File)->Body;
}

sqlite3_file* RealOf(sqlite3_file* File)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(File) + kRealFileOffset);
}

int FileClose(sqlite3_file* File)
{
    auto* Crypt = reinterpret_cast<TCryptFile*>(File);
    const int Result = Crypt->Body->Close();
    delete Crypt->Body;
    Crypt->Body = nullptr;
    Crypt->Base.pMethods = nullptr;
    return Result;
}

// The file methods hand each call to the file's body.
template <auto Method> struct TForward;
template <class TResult, class... TArgs, TResult (TFileBody::*Method)(TArgs...)>
struct TForward<Method>
{
    static TResult Call(sqlite3_file* File, TArgs... Args)
    {
        return (BodyOf(File)->*Method)(Args...);
    }
};

// Version 1: no shared memory (so no WAL) and no memory mapping (so no read around the cipher).
const sqlite3_io_methods FileMethods = {1, FileClose, TForward<&TFileBody::Read>::Call,
    TForward<&TFileBody::Write>::Call, TForward<&TFileBody::Truncate>::Call,
    TForward<&TFileBody::Sync>::Call, TForward<&TFileBody::FileSize>::Call,
    TForward<&TFileBody::Lock>::Call, TForward<&TFileBody::Unlock>::Call,
    TForward<&TFileBody::CheckReservedLock>::Call, TForward<&TFileBody::FileControl>::Call,
    TForward<&TFileBody::SectorSize>::Call, TForward<&TFileBody::DeviceCharacteristics>::Call,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// The table file that a journal named Name belongs to, when it is open through this VFS.
TDatabaseFile* DatabaseOfJournal(sqlite3_filename Name)
{
    if (Name == nullptr)
        return nullptr;
    sqlite3_file* Database = sqlite3_database_file_object(Name);
    if (Database == nullptr || Database->pMethods != &FileMethods)
        return nullptr;
    return dynamic_cast<TDatabaseFile*>(BodyOf(Database));
}

std::unique_ptr<TFileBody> OpenBody(
    sqlite3_filename Name, sqlite3_file* Real, int Flags, int& Result)
{
    Result = SQLITE_OK;
    if (Flags & SQLITE_OPEN_MAIN_DB) {
        const TNxCryptKey* Key = Name != nullptr ? FindOffer(Name) : nullptr;
        if (Key == nullptr) {
            Result = SQLITE_CANTOPEN;
            return {};
        }
        auto Body = std::make_unique<TDatabaseFile>(Real);
        Result = Body->Open(*Key);
        return Body;
    }
    if (Flags & SQLITE_OPEN_MAIN_JOURNAL) {
        const TDatabaseFile* Database = DatabaseOfJournal(Name);
        if (Database == nullptr) {
            Result = SQLITE_CANTOPEN;
            return {};
        }
        auto Body = std::make_unique<TStreamFile>(Real, TNxCryptFileKind::Journal);
        Result = Body->OpenJournal(Database->Keys().Journal);
        return Body;
    }
    if (Flags & SQLITE_OPEN_SUPER_JOURNAL)
        return std::make_unique<TPlainFile>(Real);
    // Anything else lives only while open: its key is never stored.
    if (Name != nullptr && !(Flags & SQLITE_OPEN_DELETEONCLOSE)) {
        Result = SQLITE_CANTOPEN;
        return {};
    }
    auto Body = std::make_unique<TStreamFile>(Real, TNxCryptFileKind::Temporary);
    Result = Body->OpenTemporary();
    return Body;
}

// Whether Path names something other than a regular file: a symbolic link, a pipe, a device, a
// folder or a socket. False when nothing is there.
bool NamesNoRegularFile(const char* Path)
{
    struct stat Status
    {
    };
    return ::lstat(Path, &Status) == 0 && !S_ISREG(Status.st_mode);
}

int VfsOpen(sqlite3_vfs*, sqlite3_filename Name, sqlite3_file* File, int Flags, int* OutFlags)
{
    auto* Crypt = reinterpret_cast<TCryptFile*>(File);
    Crypt->Base.pMethods = nullptr;
    Crypt->Body = nullptr;
    if (Flags & SQLITE_OPEN_WAL)
        return SQLITE_CANTOPEN;
    // Only regular files are opened: SQLite would wait on a pipe in a table's or a journal's
    // place for a writer that never comes.
    if (Name != nullptr && NamesNoRegularFile(Name))
        return SQLITE_CANTOPEN;
    // A table file needs an offered key before anything is opened.
    if ((Flags & SQLITE_OPEN_MAIN_DB) && (Name == nullptr || FindOffer(Name) == nullptr))
        return SQLITE_CANTOPEN;
    if ((Flags & SQLITE_OPEN_MAIN_JOURNAL) && DatabaseOfJournal(Name) == nullptr)
        return SQLITE_CANTOPEN;
    sqlite3_file* Real = RealOf(File);
    Real->pMethods = nullptr;
    int Result = BaseVfs->xOpen(BaseVfs, Name, Real, Flags, OutFlags);
    if (Result != SQLITE_OK) {
        if (Real->pMethods != nullptr)
            Real->pMethods->xClose(Real);
        return Result;
    }
    std::unique_ptr<TFileBody> Body;
    try {
        Body = OpenBody(Name, Real, Flags, Result);
    } catch (const std::bad_alloc&) {
        Result = SQLITE_NOMEM;
    }
    if (Result != SQLITE_OK) {
        Real->pMethods->xClose(Real);
        return Result;
    }
    Crypt->Body = Body.release();
    Crypt->Base.pMethods = &FileMethods;
    return SQLITE_OK;
}

int VfsDelete(sqlite3_vfs*, const char* Name, int SyncDir)
{
    return BaseVfs->xDelete(BaseVfs, Name, SyncDir);
}

int VfsAccess(sqlite3_vfs*, const char* Name, int Flags, int* Out)
{
    return BaseVfs->xAccess(BaseVfs, Name, Flags, Out);
}

int VfsFullPathname(sqlite3_vfs*, const char* Name, int Size, char* Out)
{
    return BaseVfs->xFullPathname(BaseVfs, Name, Size, Out);
}

void* VfsDlOpen(sqlite3_vfs*, const char*)
{
    return nullptr;  // no extensions through table files
}

void VfsDlError(sqlite3_vfs*, int Size, char* Out)
{
    sqlite3_snprintf(Size, Out, "loading extensions is not supported");
}

void (*VfsDlSym(sqlite3_vfs*, void*, const char*))(void)
{
    return nullptr;
}

void VfsDlClose(sqlite3_vfs*, void*) { }

int VfsRandomness(sqlite3_vfs*, int Size, char* Out)
{
    return BaseVfs->xRandomness(BaseVfs, Size, Out);
}

int VfsSleep(sqlite3_vfs*, int Microseconds)
{
    return BaseVfs->xSleep(BaseVfs, Microseconds);
}

int VfsCurrentTime(sqlite3_vfs*, double* Out)
{
    return BaseVfs->xCurrentTime(BaseVfs, Out);
}

int VfsGetLastError(sqlite3_vfs*, int Size, char* Out)
{
    return BaseVfs->xGetLastError ? BaseVfs->xGetLastError(BaseVfs, Size, Out) : 0;
}

int VfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* Out)
{
    if (BaseVfs->iVersion >= 2 && BaseVfs->xCurrentTimeInt64 != nullptr)
        return BaseVfs->xCurrentTimeInt64(BaseVfs, Out);
    double Days = 0;
    const int Result = BaseVfs->xCurrentTime(BaseVfs, &Days);
    *Out = static_cast<sqlite3_int64>(Days * kMillisecondsPerDay);
    return Result;
}

sqlite3_vfs CryptVfs = {};

void RegisterVfs()
{
    BaseVfs = sqlite3_vfs_find("unix");
    if (BaseVfs == nullptr)
        BaseVfs = sqlite3_vfs_find(nullptr);
    CryptVfs.iVersion = 2;
    CryptVfs.szOsFile = kRealFileOffset + BaseVfs->szOsFile;
    CryptVfs.mxPathname = BaseVfs->mxPathname;
    CryptVfs.zName = "nxcrypt";
    CryptVfs.xOpen = VfsOpen;
    CryptVfs.xDelete = VfsDelete;
    CryptVfs.xAccess = VfsAccess;
    CryptVfs.xFullPathname = VfsFullPathname;
    CryptVfs.xDlOpen = VfsDlOpen;
    CryptVfs.xDlError = VfsDlError;
    CryptVfs.xDlSym = VfsDlSym;
    CryptVfs.xDlClose = VfsDlClose;
    CryptVfs.xRandomness = VfsRandomness;
    CryptVfs.xSleep = VfsSleep;
    CryptVfs.xCurrentTime = VfsCurrentTime;
    CryptVfs.xGetLastError = VfsGetLastError;
    CryptVfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
    sqlite3_vfs_register(&CryptVfs, 0);
}

bool IsUsableKey(const TNxCryptKey& Key)
{
    return (!Key.Password.isEmpty() || !Key.DefaultKey.isEmpty())
        && Key.EngineName.size() <= kEngineNameSize;
}

// Removes a file and its journal; missing files are no error.
void RemoveWithJournal(const QByteArray& Path)
{
    ::unlink(Path.constData());
    ::unlink((Path + "-journal").constData());
}

void SyncFolderOf(const QByteArray& Path)
{
    const QByteArray Folder = QFile::encodeName(QFileInfo(QFile::decodeName(Path)).absolutePath());
    const int Handle = ::open(Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle < 0)
        return;
    ::fsync(Handle);
    ::close(Handle);
}

// Copies every page of the table file behind Source (which holds its lock) into a new table file
// Target under Key, page for page through both files' ciphers, and syncs the copy.
int CopyPages(sqlite3* Source, const QString& Target, const TNxCryptKey& Key)
{
    sqlite3_file* From = nullptr;
    sqlite3_stmt* Statement = nullptr;
    int PageSize = 0;
    if (sqlite3_prepare_v2(Source, "PRAGMA page_size", -1, &Statement, nullptr) == SQLITE_OK
        && sqlite3_step(Statement) == SQLITE_ROW)
        PageSize = sqlite3_column_int(Statement, 0);
    sqlite3_finalize(Statement);
    sqlite3_int64 Size = 0;
    int Result = sqlite3_file_control(Source, "main", SQLITE_FCNTL_FILE_POINTER, &From);
    if (Result != SQLITE_OK || From == nullptr || !IsValidPageSize(PageSize))
        return SQLITE_ERROR;
    Result = From->pMethods->xFileSize(From, &Size);
    if (Result != SQLITE_OK)
        return Result;
    sqlite3* Copy = nullptr;
    Result = NxCryptOpen(Target, Key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &Copy);
    if (Result != SQLITE_OK)
        return Result;
    sqlite3_file* To = nullptr;
    Result = sqlite3_file_control(Copy, "main", SQLITE_FCNTL_FILE_POINTER, &To);
    std::vector<std::uint8_t> Page(static_cast<std::size_t>(PageSize));
    for (sqlite3_int64 Offset = 0; Result == SQLITE_OK && Offset < Size; Offset += PageSize) {
        Result = From->pMethods->xRead(From, Page.data(), PageSize, Offset);
        if (Result == SQLITE_IOERR_SHORT_READ)
            Result = SQLITE_OK;  // a short last page, filled with zeros
        if (Result == SQLITE_OK)
            Result = To->pMethods->xWrite(To, Page.data(), PageSize, Offset);
    }
    if (Result == SQLITE_OK)
        Result = To->pMethods->xSync(To, SQLITE_SYNC_FULL);
    const int Closed = sqlite3_close(Copy);
    return Result == SQLITE_OK ? Closed : Result;
}

}  // namespace

const char* NxCryptVfsName()
{
    static std::once_flag Once;
    std::call_once(Once, RegisterVfs);
    return CryptVfs.zName;
}

TNxCryptKeyOffer::TNxCryptKeyOffer(const QString& FileName, const TNxCryptKey& Key)
    : FFullName(FullPathName(FileName))
{
    KeyOffers[FFullName].push_back(Key);
}

TNxCryptKeyOffer::~TNxCryptKeyOffer()
{
    auto Found = KeyOffers.find(FFullName);
    if (Found == KeyOffers.end())
        return;
    Found->second.pop_back();
    if (Found->second.empty())
        KeyOffers.erase(Found);
}

int NxCryptOpen(const QString& FileName, const TNxCryptKey& Key, int Flags, sqlite3** Db)
{
    *Db = nullptr;
    if (!IsUsableKey(Key))
        return SQLITE_MISUSE;
    const char* VfsName = NxCryptVfsName();
    // An absolute path never reads as a "file:" URI.
    const QByteArray Path = QFile::encodeName(QFileInfo(FileName).absoluteFilePath());
    // A link in the table's place is not followed.
    if (NamesNoRegularFile(Path.constData()))
        return SQLITE_CANTOPEN;
    TNxCryptKeyOffer Offer(FileName, Key);
    sqlite3* Handle = nullptr;
    const int Result
        = sqlite3_open_v2(Path.constData(), &Handle, Flags & ~SQLITE_OPEN_URI, VfsName);
    if (Result != SQLITE_OK) {
        sqlite3_close(Handle);
        return Result == SQLITE_AUTH ? kNxInvalidPassword : Result;
    }
    // Takes effect only while the file has no page; an existing file keeps its own.
    int Reserve = kPageReserve;
    sqlite3_file_control(Handle, "main", SQLITE_FCNTL_RESERVE_BYTES, &Reserve);
    *Db = Handle;
    return SQLITE_OK;
}

int NxCryptReadFileInfo(const QString& FileName, TNxCryptFileInfo* Info)
{
    // Only a regular file is read: a link in its place is not followed, and a pipe or a device is
    // opened without waiting and then refused.
    const int File = ::open(QFile::encodeName(FileName).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (File < 0)
        return SQLITE_CANTOPEN;
    struct stat Status
    {
    };
    if (::fstat(File, &Status) != 0 || !S_ISREG(Status.st_mode)) {
        ::close(File);
        return SQLITE_CANTOPEN;
    }
    QByteArray Block(kHeaderSize, Qt::Uninitialized);
    qsizetype Done = 0;
    while (Done < Block.size()) {
        const ssize_t Count = ::read(File, Block.data() + Done, std::size_t(Block.size() - Done));
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0) {
            ::close(File);
            return SQLITE_CANTOPEN;
        }
        if (Count == 0)
            break;
        Done += Count;
    }
    ::close(File);
    if (Done == 0)
        return SQLITE_EMPTY;
    Block.truncate(Done);
    TTableHeader Header;
    if (Block.size() < kHeaderSize
        || !Header.Read(reinterpret_cast<const std::uint8_t*>(Block.constData())))
        return SQLITE_NOTADB;
    Info->EngineName = Header.EngineName;
    Info->HasPassword = Header.KeyKind == kKeyPassword;
    Info->PageSize = static_cast<int>(Header.PageSize);
    Info->Iterations = Header.Iterations;
    return SQLITE_OK;
}

int NxCryptChangeKey(const QString& FileName, const TNxCryptKey& OldKey, const TNxCryptKey& NewKey)
{
    if (!IsUsableKey(NewKey))
        return SQLITE_MISUSE;
    sqlite3* Source = nullptr;
    int Result = NxCryptOpen(FileName, OldKey, SQLITE_OPEN_READWRITE, &Source);
    if (Result != SQLITE_OK)
        return Result;
    // The exclusive lock keeps every other connection out until the copy has replaced the file;
    // taking it rolls back a hot journal first, so the copy sees committed pages only.
    Result = sqlite3_exec(
        Source, "BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr);
    const QByteArray Path = QFile::encodeName(QFileInfo(FileName).absoluteFilePath());
    const QByteArray CopyPath = Path + ".rekey";
    if (Result == SQLITE_OK) {
        // A copy left by an interrupted change is ours to remove: the lock is held.
        RemoveWithJournal(CopyPath);
        Result = CopyPages(Source, QFile::decodeName(CopyPath), NewKey);
    }
    struct stat Status
    {
    };
    if (Result == SQLITE_OK && ::stat(Path.constData(), &Status) == 0)
        ::chmod(CopyPath.constData(), Status.st_mode & 07777);
    if (Result == SQLITE_OK) {
        // Under the lock no journal is hot; a kept one belongs to the old key.
        ::unlink((Path + "-journal").constData());
        if (::rename(CopyPath.constData(), Path.constData()) != 0)
            Result = SQLITE_IOERR;
        else
            SyncFolderOf(Path);  // the rename is done; a failed folder sync only delays durability
    }
    if (Result != SQLITE_OK)
        RemoveWithJournal(CopyPath);
    sqlite3_exec(Source, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(Source);
    return Result == SQLITE_AUTH ? kNxInvalidPassword : Result;
}

quint32 NxCryptPasswordIterations()
{
    return PasswordIterations.load();
}

bool NxCryptSetPasswordIterations(quint32 Iterations)
{
    if (Iterations < 1 || Iterations > kMaxPbkdf2Iterations)
        return false;
    PasswordIterations.store(Iterations);
    return true;
}

void NxCryptSetWriteHook(TNxCryptWriteHook Hook)
{
    WriteHook.store(Hook);
}
