// The case-call text: elements taken whole, from datagrams and from streams.
#include "controlserver/start/case_call.h"

#include <gtest/gtest.h>

#include "common/base/message.h"
#include "testsupport/row_name.h"

namespace {

// Checks the case-call text at three levels and the message made from it. A single element yields
// its number or -1, a datagram must be one element and nothing else or it yields no value, and a
// stream collects elements across pieces and keeps an unfinished tail. Each level has a row type,
// a parameterised suite and a table whose first field names the case. The last test turns a case
// number into the host message, where cases count from zero.
struct Element {
    const char* name;
    const char* text;
    int number;
};

class CaseNumber : public ::testing::TestWithParam<Element> {};

TEST_P(CaseNumber, OfOneElement) {
    EXPECT_EQ(casecall::caseNumberOfElement(GetParam().text), GetParam().number);
}

// Zero is a valid number at this level; it is the message builder that turns it down. 99999999999
// does not fit a 32-bit int and must give -1, not a wrapped number, and digits followed by a
// letter, as in 3A, are not cut down to 3.
INSTANTIATE_TEST_SUITE_P(Elements, CaseNumber,
                         ::testing::Values(Element{"Plain", "<CMD:CALL_CASE_3>", 3},
                                           Element{"LowerCaseWithBlanks", "< cmd:call_case_ 12 >", 12},
                                           Element{"Zero", "<CMD:CALL_CASE_0>", 0},
                                           Element{"NoDigits", "<CMD:CALL_CASE_>", -1},
                                           Element{"Letters", "<CMD:CALL_CASE_3A>", -1},
                                           Element{"Overflow", "<CMD:CALL_CASE_99999999999>", -1},
                                           Element{"OtherCommand", "<CMD:CALL_TEAM_3>", -1},
                                           Element{"NoClose", "<CMD:CALL_CASE_3", -1},
                                           Element{"Empty", "", -1}),
                         testsupport::RowName{});

struct Datagram {
    const char* name;
    const char* text;
    std::optional<int> number;
};

class CaseDatagram : public ::testing::TestWithParam<Datagram> {};

TEST_P(CaseDatagram, IsExactlyOneElement) {
    EXPECT_EQ(casecall::caseNumberOfDatagram(GetParam().text), GetParam().number);
}

// Blanks inside the brackets are accepted, but one blank before or a newline after the element
// makes the whole datagram no call.
INSTANTIATE_TEST_SUITE_P(Datagrams, CaseDatagram,
                         ::testing::Values(Datagram{"Whole", "<CMD:CALL_CASE_3>", 3},
                                           Datagram{"LowerCaseBlanks", "<cmd: call_case_3>", 3},
                                           Datagram{"LeadingBlank", " <CMD:CALL_CASE_3>", std::nullopt},
                                           Datagram{"TrailingNewline", "<CMD:CALL_CASE_3>\n", std::nullopt},
                                           Datagram{"NumberZero", "<CMD:CALL_CASE_0>", 0},
                                           Datagram{"Garbage", "hello", std::nullopt}),
                         testsupport::RowName{});

struct Stream {
    const char* name;
    std::vector<const char*> pieces;
    std::vector<int> cases;
    const char* leftover;
};

class CaseStream : public ::testing::TestWithParam<Stream> {};

// Numbers are gathered in order over all pieces, while the leftover is looked at once, after the
// last piece.
TEST_P(CaseStream, TakesCompleteElements) {
    casecall::CaseCallStream stream;
    std::vector<int> cases;
    for (const char* piece : GetParam().pieces)
        for (const int n : stream.feed(piece)) cases.push_back(n);
    EXPECT_EQ(cases, GetParam().cases);
    EXPECT_EQ(stream.leftover(), GetParam().leftover);
}

// The three cut pieces join to <CMD:CALL_CASE_25>, so no cut may lose characters. An unfinished
// tail of 13 characters is kept, but a much longer one is dropped, which bounds what a peer can
// make the stream hold. A complete but bad element gives -1 and does not stop the good one behind
// it.
INSTANTIATE_TEST_SUITE_P(
    Streams, CaseStream,
    ::testing::Values(
        Stream{"ExactlySeventeenCharacters", {"<CMD:CALL_CASE_1>"}, {1}, ""},
        Stream{"CutAnywhere", {"<CMD:CA", "LL_CA", "SE_25>"}, {25}, ""},
        Stream{"TwoInOnePiece", {"<CMD:CALL_CASE_1><CMD:CALL_CASE_2>"}, {1, 2}, ""},
        Stream{"NoiseBeforeIsDropped", {"xx\r\n<CMD:CALL_CASE_4>yy"}, {4}, ""},
        Stream{"UnfinishedIsKept", {"<CMD:CALL_CASE_1><CMD:CALL_CAS"}, {1}, "<CMD:CALL_CAS"},
        Stream{"ShortTextWaits", {"<CMD:CALL"}, {}, "<CMD:CALL"},
        Stream{"LongUnfinishedIsDropped", {"<CMD:CALL_CASE_111111111111111111111111"}, {}, ""},
        Stream{"BadElementGivesMinusOne", {"<CMD:CALL_CASE_X><CMD:CALL_CASE_5>"}, {-1, 5}, ""},
        Stream{"NoOpenAtAllIsCleared", {"just some noise, no element here"}, {}, ""}),
    testsupport::RowName{});

TEST(CaseCallMessage, AsksTheHostForTheCaseFromZero) {
    const auto m = casecall::caseCallMessage(3);
    ASSERT_TRUE(m);
    const auto head = RMessageHead_Head::read(*m);
    ASSERT_TRUE(head);
    EXPECT_EQ(m->size(), 24u);
    EXPECT_EQ(head->Head_r.Version_u8, 18);
    EXPECT_EQ(head->Head_r.Kind_u8, 100);
    EXPECT_EQ(head->ACK_b8, 0);
    EXPECT_EQ(head->MainType_e8, 2);
    EXPECT_EQ(head->SubType_e16, 515);
    EXPECT_EQ(head->Session_u16, 1);
    EXPECT_EQ(head->Sender_e16, kComponentControlServer);
    EXPECT_EQ(head->Recevier_e16, kComponentHost);
    // Case 3 goes out as 2, since the text counts from one and the host from zero.
    EXPECT_EQ(head->Value_n16, 2);
    EXPECT_EQ(head->Value_n32, 0);
    // 0 and -1 have no zero-based counterpart, and 40000 would become 39999, past the 32767 a
    // signed 16-bit value can hold.
    EXPECT_FALSE(casecall::caseCallMessage(0));
    EXPECT_FALSE(casecall::caseCallMessage(-1));
    EXPECT_FALSE(casecall::caseCallMessage(40000));
}

}  // namespace
