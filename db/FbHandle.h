#pragma once

#include <memory>
#include <type_traits>

// Declared only: the handle is used in headers that the whole program includes, and the engine's interface
// header is large. Whatever releases a handle (a destructor, reset()) is compiled where
// <firebird/Interface.h> is included; elsewhere the object type is incomplete and the build fails.
namespace Firebird {
class IReferenceCounted;
} // namespace Firebird

namespace db {

// Owns one reference to a Firebird interface object and gives it back when the handle goes away, on every
// path: release() for reference-counted objects (attachments, transactions, statements, cursors, BLOBs,
// metadata), dispose() for the disposable ones (status objects, parameter-block builders). Safe when empty.
//
// Pitfall: the engine's closing calls - commit, rollback, detach, free, close, cancel - drop the caller's
// reference themselves when they succeed. Right after such a call succeeded, ended() must be called so the
// handle forgets the pointer instead of releasing it a second time. When the call throws, the reference is
// still ours and the handle releases it.
template <typename T> class FbHandle
{
public:
    FbHandle() = default;
    explicit FbHandle(T* object) : m_object(object) {}

    T* get() const { return m_object.get(); }
    T* operator->() const { return m_object.get(); }
    explicit operator bool() const { return m_object != nullptr; }

    // Gives back the reference held so far and takes `object`.
    void reset(T* object = nullptr) { m_object.reset(object); }

    // The object was ended by a successful closing call, which already dropped our reference.
    void ended() { static_cast<void>(m_object.release()); }

private:
    struct GiveBack
    {
        void operator()(T* object) const noexcept
        {
            if constexpr (std::is_base_of_v<Firebird::IReferenceCounted, T>)
                object->release();
            else
                object->dispose();
        }
    };

    std::unique_ptr<T, GiveBack> m_object;
};

} // namespace db
