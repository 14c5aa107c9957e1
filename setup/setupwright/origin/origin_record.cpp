#include "origin_record.h"

#include "text.h"

namespace setupwright {

std::string FormatInstallOriginRecord(const OriginResult& origin, bool existingInstall, std::string_view productId,
                                      std::string_view environment) {
    // Every value is a fixed word or a token: nothing needs escaping.
    std::string text = "{\"schema_version\":1,\"product_id\":\"";
    text += productId;
    text += "\",\"environment\":\"";
    text += environment;
    text += "\",\"origin_token\":\"";
    if (IsValidOriginToken(origin.token)) text += origin.token;
    text += "\",\"origin_read_status\":\"";
    text += origin.status;
    text += "\",\"origin_transport\":\"";
    text += origin.transport;
    text += "\",\"existing_install\":";
    text += existingInstall ? "true" : "false";
    text += "}";
    return text;
}

std::u16string TemporaryOriginRecordPath(const std::u16string& recordPath, uint32_t processId) {
    return recordPath + u"." + setup::Decimal(processId) + u".tmp";
}

bool IsReplaceableOriginRecord(std::string_view text) {
    return text.find("\"schema_version\":1,") != std::string_view::npos &&
           text.find("\"origin_token\":\"\"") != std::string_view::npos;
}

}  // namespace setupwright
