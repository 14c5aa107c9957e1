/*
 * Builds the uninstaller's messages around the display name and maps numeric results to complete
 * boxes. The two box functions serve different stages: one explains why the uninstall could not be
 * launched, the other what came of it. The same code can therefore read differently in each, as
 * 1618 does.
 */
#include "uninstall_texts.h"

#include "product.h"
#include "text.h"

namespace removewright {

namespace {

std::u16string Name() { return std::u16string(setup::product::kDisplayName); }

using setup::Decimal;

}  // namespace

std::u16string FailureCaption() { return u"无法卸载 " + Name(); }
std::u16string InvalidArgumentsText() { return u"卸载参数无效，请从 Windows“已安装的应用”中重新发起卸载。"; }
std::u16string AppRunningText() { return Name() + u"仍在运行。请先关闭应用和记牌悬浮窗，再重新卸载。"; }
std::u16string ConfirmText() { return u"确定要卸载 " + Name() + u"吗？"; }
std::u16string ConfirmCaption() { return u"卸载 " + Name(); }
std::u16string ProgressTitleText() { return u"正在卸载 " + Name(); }
std::u16string ProgressHintText() { return u"正在安全移除程序文件，请不要关闭电脑。"; }

BoxText LaunchFailureBox(uint32_t code, const std::u16string& logPath) {
    BoxText box{u"", FailureCaption(), BoxKind::Error};
    // 1223 is ERROR_CANCELLED, reported when the elevation prompt is declined; no log path is
    // shown, since nothing was uninstalled.
    if (code == 1223) {
        box.text = u"管理员授权已取消，应用没有被卸载。";
    } else if (code == 1618) {
        box.text = AppRunningText();
    } else {
        box.text = u"无法启动卸载程序。错误代码：" + Decimal(code);
        if (!logPath.empty()) box.text += u"\n卸载日志：" + logPath;
    }
    return box;
}

BoxText UninstallResultBox(uint32_t code, const std::u16string& logPath) {
    switch (code) {
        case 0:
        // 1605 means Windows Installer does not know the product: it is already gone, which counts
        // as success.
        case 1605:
            return {Name() + u"已卸载完成。", u"卸载完成", BoxKind::Information};
        case 3010:
            return {u"程序文件已移除。请重启 Windows 完成最后清理。", u"卸载完成", BoxKind::Information};
        default:
            break;
    }
    // Only failures get this far. The split lets them share the log line and error caption below,
    // while the successes above return without a log path.
    std::u16string text;
    switch (code) {
        case 1612:
        case 1619:
        case 1620:
            text =
                u"Windows 卸载组件异常，暂时无法完成卸载。\n\n程序文件没有被删除，请联系客服协助处理。\n错误代码：U-" +
                Decimal(code);
            break;
        case 1618:
            text = u"另一项安装或卸载任务正在运行。请等待其完成后重试。";
            break;
        case 1603:
            text = u"卸载没有完成。请确认 " + Name() + u"和悬浮窗已经关闭，然后重试。";
            break;
        case 5:
        case 1625:
            text = u"当前账户没有完成卸载所需的权限，请让电脑管理员授权后重试。";
            break;
        case 1602:
            text = u"卸载已取消，应用没有被删除。";
            break;
        default:
            text = u"卸载没有完成。错误代码：" + Decimal(code);
            break;
    }
    if (!logPath.empty()) text += u"\n\n卸载日志：" + logPath;
    return {text, FailureCaption(), BoxKind::Error};
}

}  // namespace removewright
