// Every text the uninstaller shows, built from the product's display name.
#pragma once

#include <cstdint>
#include <string>

namespace removewright {

enum class BoxKind { Information, Error };

struct BoxText {
    std::u16string text;
    std::u16string caption;
    BoxKind kind;
};

std::u16string FailureCaption();        // caption of every error box
std::u16string InvalidArgumentsText();  // the command line could not be used
std::u16string AppRunningText();        // the application runs from its install location
std::u16string ConfirmText();
std::u16string ConfirmCaption();  // also the progress window's title
std::u16string ProgressTitleText();
std::u16string ProgressHintText();

// The launcher's error box (also shown by the copy when the product is not this product's).
BoxText LaunchFailureBox(uint32_t code, const std::u16string& logPath);

// The copy's final box for a Windows Installer result.
BoxText UninstallResultBox(uint32_t code, const std::u16string& logPath);

}  // namespace removewright
