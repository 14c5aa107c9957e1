// The interface ids of generic instantiations, computed from their type signatures, against the ids the
// system publishes for them.
#include "winrt/parameterized_iid.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include "winrt/ocr_abi.h"
#endif

namespace {

using winrt_lite::GuidSignature;
using winrt_lite::ParameterizedInterfaceId;

// The first two cases share the generic interface's id and differ only in the runtime class
// argument, so they show that the argument takes part in the result. The third group of each
// expected id starts with 5, the version digit of a name-based SHA-1 UUID.
TEST(ParameterizedInterfaceId, MatchesThePublishedIds) {
    struct Case {
        const char* what;
        std::string signature;
        const char* id;
    } cases[] = {
        {"TypedEventHandler<GraphicsCaptureItem, Object>",
         "pinterface({9de1c534-6ae1-11e0-84e1-18a905bcc53f};"
         "rc(Windows.Graphics.Capture.GraphicsCaptureItem;{79c3f95b-31f7-4ec2-a464-632ef5d30760});"
         "cinterface(IInspectable))",
         "{e9c610c0-a68c-5bd9-8021-8589346eeee2}"},
        {"TypedEventHandler<Direct3D11CaptureFramePool, Object>",
         "pinterface({9de1c534-6ae1-11e0-84e1-18a905bcc53f};"
         "rc(Windows.Graphics.Capture.Direct3D11CaptureFramePool;{24eb6d22-1975-422e-82e7-780dbd8ddf24});"
         "cinterface(IInspectable))",
         "{51a947f7-79cf-5a3e-a3a5-1289cfa6dfe8}"},
        {"IVector<String>", "pinterface({913337e9-11a1-4345-a3a2-4e7f956e222d};string)",
         "{98b9acc1-4b56-532e-ac73-03d5291cca90}"},
#ifdef _WIN32
        {"AsyncOperationCompletedHandler<OcrResult>", winrt_lite::ocr::kOcrResultCompletedHandlerSignature,
         "{989c1371-444a-5e7e-b197-9eaaf9d2829a}"},
#endif
    };
    for (const Case& c : cases) {
        // All cases share one assertion, so the trace names the instantiation that failed.
        SCOPED_TRACE(c.what);
        // Comparing the text form checks the byte order of the computed id as well as its value.
        EXPECT_EQ(GuidSignature(ParameterizedInterfaceId(c.signature)), c.id);
    }
}

TEST(ParameterizedInterfaceId, SignatureFormIsLowerCaseWithBraces) {
    winrt_lite::Guid g;
    // The first three fields are integers and print from their highest digit down, whatever the
    // machine's byte order.
    g.data1 = 0x9BD235B2u;
    g.data2 = 0x175B;
    g.data3 = 0x3D6A;
    // These bytes print in array order: the first two form the fourth group, 92e2, and the other
    // six the last.
    const uint8_t tail[8] = {0x92, 0xE2, 0x38, 0x8C, 0x20, 0x6E, 0x2F, 0x63};
    for (int i = 0; i < 8; ++i) g.data4[i] = tail[i];
    EXPECT_EQ(GuidSignature(g), "{9bd235b2-175b-3d6a-92e2-388c206e2f63}");
}

}  // namespace
