#pragma once
// Another process that holds a lock of a file, alone: page tests, whose fixture has its own way of
// running events, include this; tests/support/LockHolderProcess.h adds the waits of the tests of
// shared files.
#include <QString>

#include <sys/types.h>

// How the other process holds its file.
enum TLockHolderKind {
    lhFlock,  // the exclusive flock of the file or folder, as a console holds a shared file
    // A POSIX write lock (fcntl) over every byte of the file, as a program that writes a SQLite
    // database holds it (SQLite's own locks are such record locks): this process's SQLite then
    // finds the file locked.
    lhRecords,
};

// Another process that holds the exclusive lock (Kind) of the file or folder Path (a file is made
// when missing), as another console does that stopped while it held it: a child forked from this
// process, which takes the lock without waiting and keeps it until Release or the object's end.
// Held() once the child has it. The child ends with this process too.
class TLockHolderProcess
{
public:
    explicit TLockHolderProcess(const QString& Path, TLockHolderKind Kind = lhFlock);
    ~TLockHolderProcess();
    TLockHolderProcess(const TLockHolderProcess&) = delete;
    TLockHolderProcess& operator=(const TLockHolderProcess&) = delete;

    bool Held() const { return FHeld; }
    // Lets the lock go: the child has ended when this returns.
    void Release();

private:
    pid_t FChild = -1;
    int FRelease = -1;  // the pipe the child waits on; closing it ends the child
    bool FHeld = false;
};
