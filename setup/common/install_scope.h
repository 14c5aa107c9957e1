// The scope of an installation: per user, or for all users through the elevated instance.
#pragma once

#include <cstdint>

namespace setup {

enum class InstallScope : int32_t {
    CurrentUser = 0,  // per-user installation, event word "current_user"
    AllUsers = 1,     // per-machine installation through the elevated instance, event word "all_users"
};

constexpr const char16_t* ScopeWord(InstallScope scope) {
    return scope == InstallScope::AllUsers ? u"all_users" : u"current_user";
}

}  // namespace setup
