// The case caller's parts: its command line, the records it sends the host,
// its heartbeat counting and the answers to each request, on a scratch case
// folder written by the host's own case-set code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "common/base/case_call_record.h"
#include "host/viewers/cases/preview_case_info.h"
#include "platform/text.h"
#include "players/small/casecaller/case_caller_command_line.h"
#include "players/small/casecaller/case_host_link.h"
#include "players/small/casecaller/case_requests.h"
#include "players/small/casecaller/tests/case_folder.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace casecaller {
namespace {
namespace fs = std::filesystem;

// ---- command line ----

struct LineCase {
    const char* name;
    const char* line;
    // Holds nullopt when the whole line is refused, which is a different outcome from an accepted
    // line whose numbers came out as 0.
    std::optional<RCaseCallerCommandLine> expected;
};
class CommandLine : public ::testing::TestWithParam<LineCase> {};
// Compares the optional as a whole, so a row fails on a wrong refusal as well as on any one
// differing field.
TEST_P(CommandLine, NeedsFourClosedFields) { EXPECT_EQ(parseCaseCallerCommandLine(GetParam().line), GetParam().expected); }
// Each of the four fields must end in a semicolon: "7;8090;h;c" has four values but leaves the
// last one open, so it is refused. A bad number does not refuse the line. It turns into 0, as port
// 65536 does, being one above the largest 16-bit port. A quoted program path ahead of the fields
// is skipped, even with a space inside it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(LineCase{"Four", "7;8090;/srv/html/;/srv/cases/;", RCaseCallerCommandLine{7, 8090, "/srv/html/", "/srv/cases/"}},
                      LineCase{"WithProgramPath", "\"/opt/c c/casecaller\" 7;8090;h;c;", RCaseCallerCommandLine{7, 8090, "h", "c"}},
                      LineCase{"NotNumbersGiveZero", "host;port;h;c;", RCaseCallerCommandLine{0, 0, "h", "c"}},
                      LineCase{"PortOutOfRangeGivesZero", "1;65536;h;c;", RCaseCallerCommandLine{1, 0, "h", "c"}},
                      LineCase{"LargestPort", "1;65535;h;c;", RCaseCallerCommandLine{1, 65535, "h", "c"}},
                      LineCase{"ThreeFields", "7;8090;h;", std::nullopt},
                      LineCase{"LastFieldOpen", "7;8090;h;c", std::nullopt},
                      LineCase{"Empty", "", std::nullopt}),
    testsupport::RowName());

// ---- records ----

TEST(CaseCallRecord, CallCarriesTheNameAtTwelve) {
    // The record has a fixed size whatever the name's length: 12 bytes ahead of the name and 64
    // for the name with its closing zero, 76 together.
    const auto call = encodeCaseCall("Morning");
    ASSERT_EQ(call.size(), 76u);
    // The shift binds tighter than the or, so this reads a little-endian 16-bit value: 20 in the
    // first byte and 6 in the second give 6 * 256 + 20 = 1556.
    EXPECT_EQ(call[0] | call[1] << 8, 1556);
    EXPECT_EQ(call[2], 16);
    EXPECT_EQ(call[3], 5);
    EXPECT_EQ(call[4], 76);
    EXPECT_EQ(call[8], 1);
    // The string is built up to the first zero byte, so equality also shows that a zero directly
    // follows the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&call[12])), "Morning");
    const auto back = decodeCaseCallerMessage(call);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, ECaseCallerCommand::CallCase);
    EXPECT_EQ(back->name, "Morning");
}

TEST(CaseCallRecord, ALongNameIsCutWithinSixtyThreeBytesOnACharacter) {
    std::string name;
    // 35 letters of 2 bytes make 70 bytes, more than the 63 that fit beside the closing zero.
    for (int i = 0; i < 35; ++i) name += "\xC3\xA9";  // 70 bytes of two-byte letters
    const auto call = encodeCaseCall(name);
    ASSERT_EQ(call.size(), 76u);
    const auto back = decodeCaseCallerMessage(call);
    ASSERT_TRUE(back);
    // 63 bytes would hold 31 letters and half of the 32nd. The cut steps back to 62 so that the
    // name stays valid UTF-8.
    EXPECT_EQ(back->name, name.substr(0, 62)) << "31 whole letters";
    // With one-byte letters nothing has to be given up: the name fills offsets 12 to 74, and the
    // zero sits at 75, the last byte of the record.
    EXPECT_EQ(encodeCaseCall(std::string(70, 'a'))[12 + 62], 'a');
    EXPECT_EQ(encodeCaseCall(std::string(70, 'a'))[12 + 63], 0) << "63 bytes and the zero";
}

// Starts from good records and spoils one property in each, so that a refusal can be traced to a
// single check in the decoder.
TEST(CaseCallRecord, OnlyTheTwoRecordsDecode) {
    EXPECT_EQ(decodeCaseCallerMessage(encodeCaseCallerHeartbeat())->command, ECaseCallerCommand::Heartbeat);
    auto badSign = encodeCaseCallerHeartbeat();
    // Flipping one bit gives a different value whatever the byte held before.
    badSign[0] ^= 1;
    auto badSize = encodeCaseCallerHeartbeat();
    // The length field now claims a call's 76 bytes while the record still has a heartbeat's 12.
    badSize[4] = 76;
    auto badCommand = encodeCaseCallerHeartbeat();
    badCommand[8] = 2;
    auto heartbeatAsCall = encodeCaseCallerHeartbeat();
    // Command 1 is a call, but these 12 bytes end where the name would begin, so the command and
    // the length have to agree.
    heartbeatAsCall[8] = 1;
    auto noZero = encodeCaseCall("x");
    // All 64 bytes of the name field become letters. Without a closing zero the name has no end
    // inside the record, and the decoder must refuse it instead of reading on.
    std::fill(noZero.begin() + 12, noZero.end(), 'x');
    auto longer = encodeCaseCall("x");
    // Now 77 bytes, with the length field still at 76: trailing bytes are refused, not ignored.
    longer.push_back(0);
    auto cut = encodeCaseCallerHeartbeat();
    cut.pop_back();
    for (const auto& bad : {badSign, badSize, badCommand, heartbeatAsCall, noZero, longer, cut})
        EXPECT_FALSE(decodeCaseCallerMessage(bad)) << bad.size() << " bytes";
}

// ---- heartbeat counting ----

// Steps: 'o' taken, 'h' not taken with the host's window there, 'm' not taken without it.
struct HeartCase {
    const char* name;
    const char* steps;
    // Counted from 0, so the fifteenth step has index 14.
    int endsAt;  // index of the step that ends the program, -1 none
};
class Heartbeat : public ::testing::TestWithParam<HeartCase> {};
// Drives the link without a real timer or host: each pass of the loop is one timer tick, and the
// callbacks look up the current letter in steps to decide what the send and the window check
// report.
TEST_P(Heartbeat, EndsByTheFailureCounts) {
    const std::string steps = GetParam().steps;
    // Declared outside the loop because the callbacks capture it by reference and must see the
    // step being played.
    size_t step = 0;
    int endedAt = -1;
    THostLink link(1, {[&](std::span<const uint8_t> bytes, std::chrono::milliseconds timeout) {
                           EXPECT_EQ(bytes.size(), 12u);
                           EXPECT_EQ(timeout, kHeartbeatTimeout);
                           return steps[step] == 'o';
                       },
                       [&] { return steps[step] == 'h'; },
                       [&] {
                           // The loop keeps ticking after the link has asked to end, so just the
                           // first such step is kept.
                           if (endedAt < 0) endedAt = static_cast<int>(step);
                       }});
    for (step = 0; step < steps.size(); ++step) link.HeartTimerTimer();
    EXPECT_EQ(endedAt, GetParam().endsAt);
}
// Two counts are at work. Sends not taken while the window is absent end the program at the
// second, so "omm" ends at index 2. Sends not taken while the window is there end it at the
// fifteenth. A taken heartbeat clears the hung count but not the missing one, so "mom" still ends
// at 2. Seeing the window clears the missing count: in "mhmom" the h resets it, and the misses at
// 2 and 4 make the new pair.
INSTANTIATE_TEST_SUITE_P(
    Steps, Heartbeat,
    ::testing::Values(HeartCase{"HostGone", "omm", 2},
                      HeartCase{"HungFifteenTimes", "hhhhhhhhhhhhhhh", 14},
                      HeartCase{"HungFourteenTimes", "hhhhhhhhhhhhhh", -1},
                      HeartCase{"TakenHeartbeatClearsTheHungCount", "hhhhhhhhhhhhhhohhhhhhhhhhhhhh", -1},
                      HeartCase{"TakenHeartbeatKeepsTheMissingCount", "mom", 2},
                      HeartCase{"WindowSeenClearsTheMissingCount", "mhmom", 4}),
    testsupport::RowName());

TEST(HostLink, HandleZeroSendsNothing) {
    int sends = 0;
    // The comma expression counts the send and then reports it as not taken. If handle 0 did send,
    // the failures would also reach the end callback, since the window check says the window is
    // absent.
    THostLink link(0, {[&](std::span<const uint8_t>, std::chrono::milliseconds) { return ++sends, false; },
                       [] { return false; }, [] { ADD_FAILURE() << "ended"; }});
    // Five ticks are more than the two misses that end a link with a real handle.
    for (int i = 0; i < 5; ++i) link.HeartTimerTimer();
    link.CallCase("Morning");
    EXPECT_EQ(sends, 0);
}

// ---- answers ----

class Answers : public ::testing::Test {
protected:
    // Lays out a page folder and a case folder side by side, with secret.txt above both as the
    // file that no request may reach.
    void SetUp() override {
        fs::create_directories(html());
        std::ofstream(html() / "page.html") << "<p>page</p>";
        std::ofstream(html() / "app.js") << "var x = 1;";
        std::ofstream(dir_.path() / "secret.txt") << "secret";
        // The link lies inside the page folder while its target lies outside, so a check on the
        // path's text alone would let it through.
        fs::create_symlink(dir_.path() / "secret.txt", html() / "out.txt");
        writeCases(cases(), sampleCases());
    }
    fs::path html() const { return dir_.path() / "Html"; }
    fs::path cases() const { return dir_.path() / "VPCase"; }
    // Calls the request logic directly, with no server or socket between, so the target arrives
    // exactly as written here.
    RHttpAnswer get(const std::string& target, const char* method = "GET") const {
        return requests_.answer(method, target);
    }

    // Must stay declared ahead of requests_: members are initialised in order of declaration, and
    // requests_ takes its two folders from this path.
    testsupport::ScratchDir dir_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    // Built before SetUp runs, so the folders do not exist yet when their paths are handed over.
    // The callback stands in for the link to the host and records each name passed on.
    TCaseRequests requests_{html(), cases(), [this](const std::string& n) {
                                std::lock_guard lock(mutex_);
                                calls_.push_back(n);
                            }};
};

TEST_F(Answers, ListGivesTheNamesInOrderEscaped) {
    // The names come as a bracketed array inside braces, in the order of the case file, with a
    // backslash put before each quote and backslash.
    EXPECT_EQ(get("/Command?Case:List=NameList").text, R"({["Morning","Say \"hi\" \\ bye","Night"]})");
    EXPECT_EQ(get("/Command?Case:List=NameList").contentType, "text/plain;Charset=UTF-8");
    // %3A is the colon and %3D the equals sign.
    EXPECT_EQ(get("/Command?Case%3AList%3DNameList").text, get("/Command?Case:List=NameList").text)
        << "escapes are decoded before the query is compared";
}

// A case file that is absent and one that holds no cases give the same "{}", without the brackets
// of an empty array.
TEST_F(Answers, ListWithoutCasesIsEmpty) {
    fs::remove(cases() / "CaseInfo.ifm");
    EXPECT_EQ(get("/Command?Case:List=NameList").text, "{}") << "no file";
    writeCases(cases(), {});
    EXPECT_EQ(get("/Command?Case:List=NameList").text, "{}") << "a file without cases";
}

TEST_F(Answers, AFileCutInsideACaseGivesTheCasesBeforeTheCut) {
    const auto whole = viewers::encodeCaseFile(sampleCases());
    const auto third = thirdCaseOffset(sampleCases());
    // The cuts fall just inside the third case, further into it, and one byte before its end. In
    // each the third case is dropped whole and the two before it are still listed.
    for (size_t cut : {third + 3, third + 40, whole.size() - 1}) {
        std::ofstream(cases() / "CaseInfo.ifm", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(cut));
        EXPECT_EQ(get("/Command?Case:List=NameList").text, R"({["Morning","Say \"hi\" \\ bye"]})") << "cut at " << cut;
    }
}

// Keys and values are compared with their letter case, and an empty name counts as an error for
// both Call and Image_BMP.
TEST_F(Answers, OtherQueriesAreErrors) {
    for (const char* target : {"/Command?case:list=namelist", "/Command?Case:List=namelist", "/Command",
                               "/Command?Case:Call=", "/Command?Case:Image_BMP=", "/Command?Case:Delete=Night"})
        EXPECT_EQ(get(target).text, kErrorText) << target;
    EXPECT_TRUE(calls_.empty()) << "an empty call is not sent";
}

TEST_F(Answers, CallIsPassedOnAndDone) {
    EXPECT_EQ(get("/Command?Case:Call=Morning").text, kDoneText);
    // %20 and %22 decode to a space and a quote. This name belongs to none of the sample cases,
    // yet the answer is the same: names are passed on without being looked up in the case file.
    EXPECT_EQ(get("/Command?Case:Call=Say%20%22hi%22").text, kDoneText);
    EXPECT_EQ(calls_, (std::vector<std::string>{"Morning", "Say \"hi\""}));
}

TEST_F(Answers, PictureOfACaseByName) {
    // The name is looked up in the case file and the case's ID names the picture: Night has 1003,
    // so the answer points to 1003.bmp. It carries the path and the size, not the bytes.
    const auto a = get("/Command?Case:Image_BMP=Night");
    ASSERT_TRUE(a.file) << a.text;
    EXPECT_EQ(a.file->filename(), std::to_string(kNightId) + ".bmp");
    EXPECT_EQ(a.contentType, "image/bmp");
    EXPECT_EQ(a.fileSize, fs::file_size(cases() / (std::to_string(kNightId) + ".bmp")));

    const auto page = get("/Command?Case:Image_BMP_Html=Night");
    ASSERT_TRUE(page.file);
    EXPECT_EQ(page.contentType, "image/bmp;Charset=UTF-8");
    ASSERT_EQ(page.headers.size(), 1u);
    // The browser is offered the case's name as the file name, not the ID under which the picture
    // is stored.
    EXPECT_EQ(page.headers[0], (std::pair<std::string, std::string>{"Content-Disposition", "inline; filename=\"Night.bmp\""}));
}

TEST_F(Answers, PicturesOutsideTheirFolderAreMissing) {
    // Morning's picture is a link out of the folder; "Say..." has none.
    fs::remove(cases() / (std::to_string(kMorningId) + ".bmp"));
    // SetUp has already written a real picture under this ID. It is removed first because a link
    // cannot be created over an existing file.
    fs::create_symlink(dir_.path() / "secret.txt", cases() / (std::to_string(kMorningId) + ".bmp"));
    // The first name is a real case whose picture leads outside, the second a real case without a
    // picture, and the rest match no case. An empty name gets the no-picture text from
    // Image_BMP_Html, while Image_BMP answers it with the general error.
    for (const char* target : {"/Command?Case:Image_BMP=Morning", "/Command?Case:Image_BMP=Say \"hi\" \\ bye",
                               "/Command?Case:Image_BMP=../secret.txt", "/Command?Case:Image_BMP=%2e%2e/secret",
                               "/Command?Case:Image_BMP=/etc/passwd", "/Command?Case:Image_BMP_Html=",
                               "/Command?Case:Image_BMP_Html=../secret"})
        EXPECT_EQ(get(target).text, kNoPictureText) << target;
}

TEST_F(Answers, StaticFilesStayInTheirFolder) {
    const auto page = get("/page.html");
    ASSERT_TRUE(page.file);
    EXPECT_EQ(page.contentType, "text/html;Charset=UTF-8");
    // %70 is the letter p, so both spellings must lead to the same file.
    EXPECT_EQ(get("/%70age.html").file, page.file);
    // %2e and %2F are a dot and a slash, so the folder check has to see the decoded path. out.txt
    // shows that links are followed before the check.
    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "//etc/passwd",
                               "/out.txt", "/", "/missing.html", "/Command/../../secret.txt"})
        EXPECT_EQ(get(target).text, kErrorText) << target;
}

TEST_F(Answers, ScriptsGetTheirOwnTypeExceptForHead) {
    const auto got = get("/app.js");
    EXPECT_EQ(got.contentType, "application/x-javascript;Charset=UTF-8");
    ASSERT_EQ(got.headers.size(), 1u);
    EXPECT_EQ(got.headers[0].second, "inline; filename=\"app.js\"");
    // HEAD gets the plain type from the extension, without the charset and the disposition header
    // that GET adds, but with the same file size: "var x = 1;" is 10 bytes.
    const auto head = get("/app.js", "HEAD");
    EXPECT_EQ(head.contentType, mimeTypeOf("app.js"));
    EXPECT_EQ(head.contentType.find("Charset"), std::string::npos);
    EXPECT_TRUE(head.headers.empty());
    EXPECT_EQ(head.fileSize, 10u);
}

TEST(MimeType, ByExtensionElseOctetStream) {
    EXPECT_EQ(mimeTypeOf("a.html"), "text/html");
    // The extension is matched without regard to letter case.
    EXPECT_EQ(mimeTypeOf("a.PNG"), "image/png");
    EXPECT_EQ(mimeTypeOf("noextension"), "application/octet-stream");
    EXPECT_EQ(mimeTypeOf("a.zzzunknown"), "application/octet-stream");
}

TEST(Disposition, QuotesTheNameAndDropsControlCharacters) {
    EXPECT_EQ(inlineDisposition("a \"b\" \\ c.bmp"), R"(inline; filename="a \"b\" \\ c.bmp")");
    // Dropping the carriage return and line feed keeps the rest of the name inside the quoted
    // value. Left in, they would end the header line and start another.
    EXPECT_EQ(inlineDisposition("x\r\nSet-Cookie: y.bmp"), "inline; filename=\"xSet-Cookie: y.bmp\"");
}

TEST(PercentDecoded, DecodesWholeEscapesOnly) {
    EXPECT_EQ(percentDecoded("%2e%2E%2F"), "../");
    // A plus sign stays a plus sign, unlike in form data, so a case name can contain one.
    EXPECT_EQ(percentDecoded("a+b%20c"), "a+b c");
    EXPECT_EQ(percentDecoded("%"), "%");
    EXPECT_EQ(percentDecoded("%4"), "%4");
    // A percent sign without two hex digits after it is kept as it stands, and decoding goes on
    // behind it: %zz stays and %41 becomes A.
    EXPECT_EQ(percentDecoded("%zz%41"), "%zzA");
}

}  // namespace
}  // namespace casecaller
