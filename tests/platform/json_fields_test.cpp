// The one record reader and writer: what it refuses and how it says so, what the salvaging
// reader keeps, and records written back as they were read.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_fields.h"

namespace tf {
namespace {

// The tests here drive json_fields with small records whose VisitFields overloads pair each JSON
// key with a member. Reading and writing both go through those overloads, so the order of the
// visit calls decides the order of written keys and of reported problems. Item nests inside Reply,
// and Derived extends Reply, which covers lists of records, optional records and inherited fields.
// The strict reader throws at a bad field, while the salvaging one collects the paths of bad
// fields and carries on.
struct Item {
    int count = 0;
    std::string name;
};
void VisitFields(json_fields::RecordOf<Item> auto& r, auto&& visit) {
    visit("count", r.count);
    visit("name", r.name);
}

struct Reply {
    // Nonzero defaults here and in list let a test tell a field left alone from one reset to zero
    // or emptied.
    int amount = 7;
    int64_t id = 0;
    double price = 0;
    bool flag = false;
    std::string text = "default";
    std::optional<int> maybe;
    std::vector<int> list = {9};
    std::vector<Item> items;
    std::map<std::string, double> extra;
    Item item;
    std::optional<Item> note;
};
void VisitFields(json_fields::RecordOf<Reply> auto& r, auto&& visit) {
    visit("amount", r.amount);
    visit("id", r.id);
    visit("price", r.price);
    visit("flag", r.flag);
    visit("text", r.text);
    visit("maybe", r.maybe);
    visit("list", r.list);
    visit("items", r.items);
    visit("extra", r.extra);
    visit("item", r.item);
    visit("note", r.note);
}

struct Derived : Reply {
    std::string more;
};
void VisitFields(json_fields::RecordOf<Derived> auto& r, auto&& visit) {
    // BaseOf presents r as its Reply part, so the Reply overload takes this call. Visiting the
    // base first puts "more" after the inherited keys when a Derived is written.
    VisitFields(json_fields::BaseOf<Reply>(r), visit);
    visit("more", r.more);
}

// Gives the refusal's message, or an empty string when the text is accepted, so a case that
// wrongly reads fails the comparison. Only type_error is caught: malformed JSON in a case would
// escape as a parse error.
std::string ReadError(const std::string& text) {
    Reply r;
    try {
        json_fields::Read(nlohmann::json::parse(text), r);
    } catch (const nlohmann::json::type_error& e) {
        return e.what();
    }
    return "";
}

TEST(JsonFields, RefusalsNameTheFieldAndTheKindButNeverTheValue) {
    struct Case {
        const char* text;
        const char* error;  // what the message says after the exception's own prefix
    };
    // The numeric cases sit just past the limits: 2147483648 is one above the largest int and
    // 9223372036854775808 one above the largest int64_t. Numbers written with a fraction or
    // exponent, such as 2.5 and 1e10, get a different message from plain integers.
    const Case cases[] = {
        {R"([1])", "type must be object, but is array"},
        {R"({"amount": "s3cret"})", R"(field "amount": type must be number, but is string)"},
        {R"({"amount": 2147483648})", R"(field "amount": number out of range)"},
        {R"({"amount": -2147483649})", R"(field "amount": number out of range)"},
        {R"({"amount": 2.5})", R"(field "amount": not a whole number in range)"},
        {R"({"amount": 1e10})", R"(field "amount": not a whole number in range)"},
        {R"({"id": 9223372036854775808})", R"(field "id": number out of range)"},
        {R"({"price": "s3cret"})", R"(field "price": type must be number, but is string)"},
        {R"({"flag": 1})", R"(field "flag": type must be boolean, but is number)"},
        {R"({"text": ["s3cret"]})", R"(field "text": type must be string, but is array)"},
        {R"({"maybe": "1"})", R"(field "maybe": type must be number, but is string)"},
        {R"({"list": [1, "s3cret"]})", R"(field "list[1]": type must be number, but is string)"},
        {R"({"list": {"0": 1}})", R"(field "list": type must be array, but is object)"},
        {R"({"items": [{"count": 1}, {"count": true}]})",
         R"(field "items[1].count": type must be number, but is boolean)"},
        {R"({"items": [{}, 3]})", R"(field "items[1]": type must be object, but is number)"},
        {R"({"extra": {"a": "s3cret"}})", R"(field "extra.a": type must be number, but is string)"},
        {R"({"item": {"name": 4}})", R"(field "item.name": type must be string, but is number)"},
        {R"({"note": []})", R"(field "note": type must be object, but is array)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = ReadError(c.text);
        EXPECT_EQ(error, std::string("[json.exception.type_error.302] ") + c.error);
        // Holds for the expected texts too: a case whose expected message quoted the value would
        // pass the comparison above but fail here.
        EXPECT_EQ(error.find("s3cret"), std::string::npos);
    }
}

TEST(JsonFields, AbsentNullAndUnknownKeysLeaveFieldsAndEveryKindReads) {
    Reply r;
    // Set beforehand so that a null which cleared the optional would show.
    r.maybe = 3;
    json_fields::Read(nlohmann::json::parse(R"({"amount": null, "maybe": null, "unknown": [1],
        "id": 9223372036854775807, "price": 2, "flag": true, "text": "t", "list": [],
        "items": [{"count": -2147483648, "extra": 1}], "extra": {"1": 0.5}, "note": {}})"),
                      r);
    EXPECT_EQ(r.amount, 7);
    EXPECT_EQ(r.maybe, 3);  // null, like absence, leaves the field as it is
    EXPECT_EQ(r.id, INT64_MAX);
    EXPECT_EQ(r.price, 2.0);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.text, "t");
    // The list held 9 before, so an empty array replaces the contents rather than adding to them.
    EXPECT_TRUE(r.list.empty());
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].count, INT32_MIN);
    EXPECT_EQ(r.extra.at("1"), 0.5);
    // An empty object is enough to make an optional record present, with its members at their
    // defaults.
    EXPECT_TRUE(r.note.has_value());
    // A whole number written as a fraction fits.
    json_fields::Read(nlohmann::json::parse(R"({"amount": 4.0})"), r);
    EXPECT_EQ(r.amount, 4);
}

TEST(JsonFields, SalvagingKeepsWhatReadsAndNamesTheRest) {
    Reply r;
    r.text = "mine";
    std::vector<std::string> unread;
    json_fields::ReadSalvaging(nlohmann::json::parse(R"({"amount": "x", "text": "kept",
        "items": [{"count": "y", "name": "n"}, 5], "item": {"count": 2, "name": 1},
        "list": [1, "2"], "note": 3})"),
                               r, unread);
    // Paths come in visiting order, not text order: "list" precedes the items although the text
    // has it later. A list of plain values is reported whole as "list", while a list of records is
    // salvaged element by element, down to "items[0].count".
    EXPECT_EQ(unread, (std::vector<std::string>{"amount", "list", "items[0].count", "items[1]",
                                                "item.name", "note"}));
    EXPECT_EQ(r.amount, 7);
    EXPECT_EQ(r.text, "kept");
    EXPECT_EQ(r.list, std::vector<int>{9});  // half a list is no list
    // The unreadable 5 still takes up a slot, so later elements would keep their positions.
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].name, "n");
    EXPECT_EQ(r.items[0].count, 0);
    EXPECT_EQ(r.item.count, 2);
    EXPECT_FALSE(r.note.has_value());
    // Salvaging works on fields only; a top level that is not an object still throws.
    EXPECT_THROW(json_fields::ReadSalvaging(nlohmann::json::array(), r, unread),
                 nlohmann::json::type_error);
}

TEST(JsonFields, ARecordIsWrittenInFieldOrderAndReadsBackTheSame) {
    Derived d;
    d.items = {{1, "a"}};
    d.extra = {{"k", 1.5}};
    d.more = "m";
    // ordered_json keeps keys in insertion order, whereas plain json sorts them, so the field
    // order can be checked only on this one.
    const nlohmann::ordered_json ordered = json_fields::Write<nlohmann::ordered_json>(d);
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"amount", "id", "price", "flag", "text", "maybe",
                                              "list", "items", "extra", "item", "note", "more"}));
    // An empty optional is written as null, not left out; reading null leaves the field alone, so
    // it comes back empty in a fresh record.
    EXPECT_TRUE(ordered["maybe"].is_null());
    const nlohmann::json written = json_fields::Write(d);
    Derived again;
    json_fields::Read(written, again);
    EXPECT_EQ(again.more, "m");
    // The records have no equality operator, so their written forms are compared; a member missing
    // from VisitFields would go unnoticed.
    EXPECT_EQ(json_fields::Write(again), written);
}

}  // namespace
}  // namespace tf
