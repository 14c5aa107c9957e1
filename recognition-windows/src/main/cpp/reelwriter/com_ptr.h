// Owner of one COM reference: Release()d when it goes out of scope or is reset.
#pragma once

#include <utility>

namespace reelwriter {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // For the out-parameter of a creating call; drops what was held before.
    T** put() {
        reset();
        return &ptr_;
    }
    void reset() {
        if (T* p = std::exchange(ptr_, nullptr)) {
            p->Release();
        }
    }

private:
    T* ptr_ = nullptr;
};

}  // namespace reelwriter
