// Card data in the engine log: what MaskCardData makes of card numbers and security codes, what
// it leaves alone (order ids, signatures, times, decimals, the game's own names), and that every
// sink gets the masked line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/log.h"
#include "support/test_world.h"

namespace tf {
namespace {

TEST(LogMask, CardNumbersKeepTheirLastFourDigitsAndSecurityCodesNothing) {
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        // Card numbers: 13 to 19 digits, in one run or in groups.
        {"4242424242424242", "************4242"},
        {"card 4242 4242 4242 4242.", "card **** **** **** 4242."},
        {"4242-4242-4242-4242", "****-****-****-4242"},
        {"4222222222222", "*********2222"},                        // 13
        {"4242424242424242424", "***************2424"},            // 19
        {"4242 4242 4242 4242 424", "**** **** **** ***2 424"},    // 4-4-4-4-3
        {"3782 822463 10005", "**** ****** *0005"},                // 4-6-5
        {"4222 2222 2222 2", "**** **** *222 2"},                  // the panel's grouping, as typed
        {"4242 4242 4242 4242 9173", "**** **** **** 4242 9173"},  // a number after the card
        {"12 4000056655665556", "12 ************5556"},
        {"4242 4000056655665556", "4242 ************5556"},
        {"4000 056655 665556", "**** ****** **5556"},
        {"-4000056655665556", "-************5556"},
        {"：4000056655665556。", "：************5556。"},
        // Digits that stand alone like a card's are masked whatever they mean: a card is told
        // from them by nothing in the text.
        {"at 1700000000123 ms", "at *********0123 ms"},
        // In the forms a reply or a request has them.
        {R"({"card_number":"4000056655665556","cvc":"9173","email":"a@b.c"})",
         R"({"card_number":"************5556","cvc":"***","email":"a@b.c"})"},
        {"card_number=4000056655665556&cvc=9173&year=2030",
         "card_number=************5556&cvc=***&year=2030"},
        {R"({"card_number": 4000056655665556, "cvc": 917})",
         R"({"card_number": ************5556, "cvc": ***})"},
        {R"({"info":"{\"cvc\":\"9173\"}"})", R"({"info":"{\"cvc\":\"***\"}"})"},
        {"CVV2 = 1234; cvv:'123' Security_Code=12a card_cvc=\"7 7\"",
         "CVV2 = ***; cvv:'***' Security_Code=*** card_cvc=\"***\""},
        {R"(cvc="91"73)", R"(cvc="***"73)"},
        {R"(cvc="9173)", R"(cvc="***)"},  // an unclosed quote hides the rest
        {"<color=purple>【PayCenter Response payments/credit_card】 </color>"
         R"({"echo":{"card_number":"4000056655665556","cvc":"9173"}})",
         "<color=purple>【PayCenter Response payments/credit_card】 </color>"
         R"({"echo":{"card_number":"************5556","cvc":"***"}})"},
        // Not card data: left exactly as it is.
        {"app_order_id=12345_1700000000123&order_no=PC1001", nullptr},
        {"_1700000000123", nullptr},
        {"app_order_id=2026-1-1-1767268801-251068-26044", nullptr},
        {"20260101-120000 12345-1700000000", nullptr},
        {"x4242424242424242 4242424242424242y", nullptr},
        {"signatured=a94a8fe5ccb19ba61c4c0873d391e987", nullptr},
        {"sign=1234567890123456abcdef0123456789", nullptr},
        {"424242424242", nullptr},          // 12 digits
        {"42424242424242424242", nullptr},  // 20
        {"id 123456789012345678901234", nullptr},
        {"0.30000000000000004 1234567890123456.75 4.242424242424242e+15", nullptr},
        {"2026-01-01T12:00:00 timestamp=1767268800", nullptr},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", nullptr},
        {"12-34-56-78-90-12-34", nullptr},
        {"InputField_CVC=12 ClickCVC cvcHelp: shown cvc=, cvc", nullptr},
        {"Get 15 coin", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::string expected = c.logged ? c.logged : c.text;
        EXPECT_EQ(MaskCardData(c.text), expected) << c.text;
        EXPECT_EQ(MaskCardData(expected), expected) << "masked text stays as it is: " << c.text;
    }
}

TEST(LogMask, EverySinkGetsTheMaskedLine) {
    const auto folder = testing::MakeTempFolder("logmask");
    const auto path = folder / "run.log";
    auto capture = std::make_shared<CaptureSink>();
    auto file = MakeFileSink(path.string());
    ASSERT_NE(file, nullptr);
    Log::AddSink(capture);
    Log::AddSink(file);
    Log::Warning("<color=orange>reply card_number=4000056655665556&cvc=9173</color>");
    Log::RemoveSink(capture);
    Log::RemoveSink(file);
    file.reset();

    ASSERT_EQ(capture->lines().size(), 1u);
    EXPECT_EQ(capture->lines()[0].text, "reply card_number=************5556&cvc=***");
    std::ifstream in(path);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, "[warning] reply card_number=************5556&cvc=***\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tf
