/*
 * Tests the text of an event line and the startup id made from a GUID's text, with fixed input and
 * no clock or file.
 */
#include "event_line.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(EventLine, WholeLine) {
    EXPECT_EQ(FormatEventLine({2025, 3, 1, 9, 30, 5, 42}, u"event=install_origin_save_failed"),
              u"2025-03-01T09:30:05.042 event=install_origin_save_failed\r\n");
    // Short numbers are padded with zeros: year 999 becomes 0999, as 42 milliseconds became 042
    // above.
    EXPECT_EQ(FormatEventLine({999, 12, 31, 23, 59, 59, 999}, u"event=x install_dir=" + Quoted(u"D:\\中文")),
              u"0999-12-31T23:59:59.999 event=x install_dir=\"D:\\中文\"\r\n");
}

TEST(EventLine, StartupIdFromGuid) {
    EXPECT_EQ(StartupIdFromGuidText(u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"),
              u"0f8fad5b-d9cb-469f-a165-70867728950e");
    // Text without the braces is refused with an empty id.
    EXPECT_EQ(StartupIdFromGuidText(u"0F8FAD5B-D9CB-469F-A165-70867728950E"), u"");
    EXPECT_EQ(StartupIdFromGuidText(u""), u"");
}

}  // namespace
}  // namespace setup
