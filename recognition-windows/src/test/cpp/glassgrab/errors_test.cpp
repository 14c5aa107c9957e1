/*
 * Pins down how an HRESULT turns into the text and the category that glassgrab reports. The first
 * test runs a table through the two lookups, and the others check the formatted number and the
 * whole messages built around it. The word and the category are separate results: 0x80070057 gives
 * WINDOW_NOT_CAPTURABLE but falls into CallbackFailed.
 */
#include "glassgrab/errors.h"

#include <gtest/gtest.h>

namespace glassgrab {
namespace {

// The code is kept unsigned so that the table can use plain hex literals; the loop casts it to the
// signed type the functions take.
struct HresultRow {
    uint32_t hr;
    const char* word;
    FailureCategory category;
};

TEST(ErrorWords, EachHresultHasItsWordAndCallbackCategory) {
    const HresultRow rows[] = {
        {0x80000013, "WINDOW_NOT_FOUND", FailureCategory::WindowNotFound},
        {0x80004004, "WINDOW_NOT_FOUND", FailureCategory::WindowNotFound},
        {0x80010108, "WINDOW_NOT_FOUND", FailureCategory::WindowNotFound},
        {0x80070057, "WINDOW_NOT_CAPTURABLE", FailureCategory::CallbackFailed},
        {0x887A0005, "CAPTURE_DEVICE_LOST", FailureCategory::DeviceLost},
        {0x887A0006, "CAPTURE_DEVICE_LOST", FailureCategory::DeviceLost},
        {0x887A0007, "CAPTURE_DEVICE_LOST", FailureCategory::DeviceLost},
        {0x887A0020, "CAPTURE_DEVICE_LOST", FailureCategory::DeviceLost},
        {0x887A0026, "CAPTURE_DEVICE_LOST", FailureCategory::DeviceLost},
        {0x8007000E, "CAPTURE_START_FAILED", FailureCategory::OutOfMemory},
        {0x80004005, "CAPTURE_START_FAILED", FailureCategory::CallbackFailed},
        {0x80040154, "CAPTURE_START_FAILED", FailureCategory::CallbackFailed},
        {0x887A0001, "CAPTURE_START_FAILED", FailureCategory::CallbackFailed},
    };
    for (const HresultRow& row : rows) {
        const int32_t hr = static_cast<int32_t>(row.hr);
        // The code is added to the failure output in hex, since the loop would otherwise not show
        // which row failed.
        EXPECT_STREQ(row.word, ErrorCodeForHresult(hr)) << std::hex << row.hr;
        EXPECT_EQ(row.category, FailureCategoryForHresult(hr)) << std::hex << row.hr;
    }
}

TEST(ErrorWords, HresultTextIsEightUpperCaseDigitsOfTheUnsignedValue) {
    EXPECT_EQ("0x80070057", FormatHresult(static_cast<int32_t>(0x80070057)));
    EXPECT_EQ("0x887A0005", FormatHresult(static_cast<int32_t>(0x887A0005)));
    // A small value shows the zero padding, which the codes with the top bit set cannot.
    EXPECT_EQ("0x00000001", FormatHresult(1));
    EXPECT_EQ("WINDOW_NOT_CAPTURABLE: stage=open hresult=0x80070057",
              StageMessage("open", static_cast<int32_t>(0x80070057)));
}

TEST(ErrorWords, RecordedFailureMessages) {
    EXPECT_EQ("WINDOW_NOT_FOUND: stage=frame_arrived hresult=0x80000013",
              FailureMessage(FailureCategory::WindowNotFound, static_cast<int32_t>(0x80000013)));
    EXPECT_EQ("CAPTURE_DEVICE_LOST: stage=frame_arrived hresult=0x887A0005",
              FailureMessage(FailureCategory::DeviceLost, static_cast<int32_t>(0x887A0005)));
    EXPECT_EQ("CAPTURE_START_FAILED: stage=frame_arrived reason=out_of_memory hresult=0x8007000E",
              FailureMessage(FailureCategory::OutOfMemory, static_cast<int32_t>(0x8007000E)));
    // The leading word follows the category passed in, not the code: ErrorCodeForHresult would
    // give WINDOW_NOT_CAPTURABLE for this same 0x80070057.
    EXPECT_EQ("CAPTURE_START_FAILED: stage=frame_arrived reason=callback_failed hresult=0x80070057",
              FailureMessage(FailureCategory::CallbackFailed, static_cast<int32_t>(0x80070057)));
}

}  // namespace
}  // namespace glassgrab
