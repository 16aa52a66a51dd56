#pragma once
#include <memory>

// Objects of binding classes that count their creation and destruction, so that a test can see
// a whole tree freed.
inline int GCreated = 0;
inline int GDestroyed = 0;

// An object of class T that counts its creation and destruction.
template <class T> class TCounted final : public T
{
public:
    TCounted() { ++GCreated; }
    ~TCounted() override { ++GDestroyed; }
};

template <class T> std::unique_ptr<T> New()
{
    return std::make_unique<TCounted<T>>();
}
