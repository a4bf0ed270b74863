// The SQLite key-value store: what is flushed survives a restart, what is not flushed is not on
// disk, and a flush lands whole or not at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/key_value_store.h"
#include "platform/log.h"
#include "support/test_world.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// The rows of prefs as a second connection sees them: key → "text:…" or "integer:…".
std::map<std::string, std::string> RowsOnDisk(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // Read-only, so a missing file is an error here and is not created by the check itself.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(
        sqlite3_prepare_v2(db, "SELECT key, typeof(value), value FROM prefs", -1, &st, nullptr),
        SQLITE_OK);
    // After a failed prepare the statement is null and the loop is skipped; finalizing null below
    // does nothing.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const auto text = [&](int col) {
            // The text is fetched before its byte count, because fetching may convert the value
            // and the count has to describe the converted text. An SQL NULL gives a null pointer.
            const unsigned char* t = sqlite3_column_text(st, col);
            return t ? std::string(reinterpret_cast<const char*>(t),
                                   static_cast<size_t>(sqlite3_column_bytes(st, col)))
                     : std::string();
        };
        // A key Rate holding the integer 1 becomes "Rate" → "integer:1", so a test can tell a
        // number from a string of digits.
        rows[text(0)] = text(1) + ":" + text(2);
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has a
    // statement.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Gives each test an empty folder of its own and captures the log while it runs. Stores are locals
// of the test body, so they are closed before the destructor deletes the folder.
class StoreTest : public ::testing::Test {
  protected:
    StoreTest() { Log::AddSink(log_); }
    ~StoreTest() override {
        Log::RemoveSink(log_);
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path folder_ = testing::MakeTempFolder("store");
    // Built from folder_, so it has to be declared after it.
    fs::path file_ = folder_ / "prefs.db";
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
};

TEST_F(StoreTest, FlushedValuesSurviveReopeningWithTheirType) {
    {
        // The inner block closes this store before the file is opened again, so the values checked
        // below have to come from disk.
        auto store = OpenSqliteStore(file_);
        ASSERT_NE(store, nullptr);
        store->SetString("record", "{\"heart\":5,\"name\":\"O'Brien \\u00e9\"}");
        store->SetString("digits", "42");  // a string that looks like a number stays a string
        store->SetInt("Rate", 3);
        store->SetInt("negative", -7);
        store->SetString("empty", "");
        store->SetInt("retyped", 1);
        // The later write wins in type as well as value: the integer must be gone after reopening.
        store->SetString("retyped", "now text");
        ASSERT_TRUE(store->Flush());
    }
    auto store = OpenSqliteStore(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetString("record"), "{\"heart\":5,\"name\":\"O'Brien \\u00e9\"}");
    EXPECT_EQ(store->GetString("digits"), "42");
    // Reads do not convert: a string of digits is no integer, and an integer is no string.
    EXPECT_EQ(store->GetInt("digits"), std::nullopt);
    EXPECT_EQ(store->GetInt("Rate"), 3);
    EXPECT_EQ(store->GetString("Rate"), std::nullopt);
    EXPECT_EQ(store->GetInt("negative"), -7);
    EXPECT_EQ(store->GetString("empty"), "");
    // An empty string is a stored value, distinct from a missing key.
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("retyped"), "now text");
    EXPECT_EQ(store->GetInt("retyped"), std::nullopt);
    EXPECT_FALSE(store->HasKey("never"));
}

TEST_F(StoreTest, WritesReachTheDiskOnlyOnFlushAndExactlyAsFlushed) {
    auto store = OpenSqliteStore(file_);
    ASSERT_NE(store, nullptr);
    store->SetString("old", "x");
    ASSERT_TRUE(store->Flush());

    store->SetString("fuckyou", "{\"coin\":10}");
    store->SetInt("Rate", 1);
    store->DeleteKey("old");
    EXPECT_EQ(store->GetString("fuckyou"), "{\"coin\":10}") << "readers see pending writes";
    EXPECT_FALSE(store->HasKey("old"));
    // The second connection still sees the first flush alone: neither the new keys nor the
    // deletion has reached the file.
    EXPECT_EQ(RowsOnDisk(file_), (std::map<std::string, std::string>{{"old", "text:x"}}));

    ASSERT_TRUE(store->Flush());
    // Compares the whole table, so a leftover "old" row would fail as surely as a missing new one.
    EXPECT_EQ(RowsOnDisk(file_), (std::map<std::string, std::string>{
                                     {"fuckyou", "text:{\"coin\":10}"}, {"Rate", "integer:1"}}));
}

TEST_F(StoreTest, AFlushThatCannotWriteChangesNothingAndIsRetried) {
    auto store = OpenSqliteStore(file_);
    ASSERT_NE(store, nullptr);
    store->SetString("a", "1");
    ASSERT_TRUE(store->Flush());
    store->SetString("a", "2");
    // One changed key and one new key, so a flush that got only partly through would show in the
    // rows.
    store->SetString("b", "2");

    // Another writer holds the file, as a second copy of the game would.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // The exclusive lock keeps the store's connection from writing until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(log_->Contains("Saving the preferences failed", LogLevel::Error));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Read only after the other connection has let go, since its lock would block this reader too.
    EXPECT_EQ(RowsOnDisk(file_), (std::map<std::string, std::string>{{"a", "text:1"}}));

    // Nothing is set again after the failure, so this flush can succeed only if the store kept
    // both writes pending.
    ASSERT_TRUE(store->Flush()) << "the writes wait for the next flush";
    EXPECT_EQ(RowsOnDisk(file_),
              (std::map<std::string, std::string>{{"a", "text:2"}, {"b", "text:2"}}));
}

TEST_F(StoreTest, DeletedKeysStayDeletedAfterReopening) {
    {
        auto store = OpenSqliteStore(file_);
        ASSERT_NE(store, nullptr);
        store->SetString("gone", "x");
        store->SetString("kept", "y");
        ASSERT_TRUE(store->Flush());
        store->DeleteKey("gone");
        store->SetString("brief", "z");
        store->DeleteKey("brief");  // set and deleted between flushes
        // Deleting a key that was never set must not make the flush fail.
        store->DeleteKey("never");
        ASSERT_TRUE(store->Flush());
    }
    auto store = OpenSqliteStore(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_FALSE(store->HasKey("brief"));
    EXPECT_EQ(store->GetString("kept"), "y");
    EXPECT_EQ(RowsOnDisk(file_), (std::map<std::string, std::string>{{"kept", "text:y"}}));
}

TEST_F(StoreTest, RowsTheGameDidNotWriteAreReadSafely) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // The value column has no declared type, so SQLite keeps each value as given. It also accepts
    // NULL in a TEXT primary key, which makes the row without a key possible.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                           "INSERT INTO prefs VALUES(NULL, 'no key');"
                           "INSERT INTO prefs VALUES('nothing', NULL);"
                           "INSERT INTO prefs VALUES('real', 2.5);"
                           "INSERT INTO prefs VALUES('blob', X'414243');"
                           "INSERT INTO prefs VALUES('fuckyou', '{\"coin\":3}');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto store = OpenSqliteStore(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetString("fuckyou"), "{\"coin\":3}");
    // Blobs and reals come back as text, unlike integers, which GetString does not return.
    EXPECT_EQ(store->GetString("blob"), "ABC");
    EXPECT_EQ(store->GetString("real"), "2.5");
    // A NULL value counts as no value at all.
    EXPECT_FALSE(store->HasKey("nothing"));
    // The row with the NULL key must not turn up under an empty name.
    EXPECT_FALSE(store->HasKey(""));
}

TEST_F(StoreTest, AFileThatCannotBeReadToTheEndGivesNoStore) {
    // Opened with only the rows before a damaged page, the game would miss its saved progress,
    // start a new one and write it over the player's.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // The page size takes effect only if set before the first table is made. The 400 rows, k0000
    // to k0399, carry about 205 bytes each, some 82000 in all, hence the size check below.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size=1024;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 399) INSERT INTO prefs SELECT printf('k%04d', i), "
                           "printf('%0200d', i) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto size = fs::file_size(file_);
    ASSERT_GT(size, 64u * 1024);
    {
        // The last quarter of the pages, where the scan ends, becomes noise.
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        // Rounds down to the start of a page. For 101 pages, 103424 bytes, three quarters is 77568
        // and the write starts at 76800. It ends before the end of the file, so the length stays
        // the same, and the first page with the database header is untouched.
        f.seekp(static_cast<std::streamoff>(size / 4 * 3 / 1024 * 1024));
        f << std::string(size / 4, '\x5a');
    }

    // Drops earlier lines, so the last line checked below was logged by this opening.
    log_->Clear();
    auto store = OpenSqliteStore(file_);
    EXPECT_EQ(store, nullptr);
    if (store) {
        EXPECT_TRUE(store->HasKey("k0399")) << "opened with part of the rows";
    }
    // Must stop when there are no lines, as back() needs one.
    ASSERT_FALSE(log_->lines().empty());
    EXPECT_EQ(log_->lines().back().level, LogLevel::Error);
}

// The whole file as raw bytes, for exact comparison. A file that cannot be opened gives an empty
// string.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(StoreTest, ADamagedPageThatReadsAsEmptyIsKeptAsideNotTakenForAFirstRun) {
    {
        auto store = OpenSqliteStore(file_);
        ASSERT_NE(store, nullptr);
        // Long enough to spill onto an overflow page, as the saved progress does.
        store->SetString("fuckyou", "{\"coin\": 900," + std::string(6000, ' ') + "}");
        store->SetInt("Rate", 1);
        ASSERT_TRUE(store->Flush());
    }
    {
        // The table's page now says it holds no rows: a scan finds none, the record's overflow
        // page is left hanging.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'prefs'", -1, &st,
                           nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The table's first page is looked up because its place in the file is SQLite's choice.
        const int root = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const int pageSize = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, so page 2 of 4096 bytes starts at 4096. Three bytes into a table
        // page's header lies its two-byte cell count, here at 4099.
        f.seekp(static_cast<std::streamoff>(root - 1) * pageSize + 3);
        // The length is given because the zero bytes would otherwise end the string at once.
        f.write("\0\0", 2);
    }
    // Pages left in a write-ahead log would take the place of the patched one on opening and hide
    // the damage, so the log must be absent or empty.
    ASSERT_FALSE(fs::exists(folder_ / "prefs.db-wal") && fs::file_size(folder_ / "prefs.db-wal"));
    const std::string damaged = Bytes(file_);
    // The second start meets the copy made by the first and must recognise it, not add a numbered
    // one.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        log_->Clear();
        EXPECT_EQ(OpenSqliteStore(file_), nullptr) << "the game runs from memory";
        EXPECT_TRUE(log_->Contains("prefs.db.unreadable", LogLevel::Error));
        EXPECT_EQ(Bytes(file_), damaged) << "the player's file is left as it was";
        EXPECT_EQ(Bytes(folder_ / "prefs.db.unreadable"), damaged);
        EXPECT_FALSE(fs::exists(folder_ / "prefs.db.unreadable.1")) << "the same file, kept once";
    }
}

TEST_F(StoreTest, AnUnusableFileGivesNoStoreAndAnError) {
    // Each temporary stream closes at the end of its statement, so the contents are in the file
    // before any store opens it.
    std::ofstream(folder_ / "plain.txt") << "not a folder";
    std::ofstream(folder_ / "garbage.db") << std::string(4096, 'G');
    fs::create_directories(folder_ / "a-folder.db");
    const fs::path cases[] = {
        folder_ / "plain.txt" / "prefs.db",  // under a file
        folder_ / "garbage.db",              // not a database
        folder_ / "a-folder.db",             // a folder
    };
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.filename().string());
        // Cleared for each path, so an error from one case cannot pass for that of the next.
        log_->Clear();
        EXPECT_EQ(OpenSqliteStore(path), nullptr);
        EXPECT_FALSE(log_->lines().empty());
        EXPECT_EQ(log_->lines().back().level, LogLevel::Error);
    }
    // A file that is not ours is left as it was.
    std::ifstream in(folder_ / "garbage.db");
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string(4096, 'G'));
}

// The window's store is opened on a worker beside the renderer's set-up: what it reads and
// writes is the file's, the log line of its opening arrives whole, and a store nobody asked
// for is still opened and closed before the game ends.
TEST_F(StoreTest, StoreOpenedAheadIsTheFileOnceOpened) {
    {
        auto store = OpenSqliteStore(file_);
        ASSERT_NE(store, nullptr);
        store->SetInt("coin", 120);
        ASSERT_TRUE(store->Flush());
    }
    {
        StoreOpenedAhead store([this] {
            Log::Info("opening the store");
            return OpenSqliteStore(file_);
        });
        // May run before the worker is done, so the call has to wait for the opening and then find
        // the 120 already in the file.
        EXPECT_EQ(store.GetInt("coin"), 120);
        store.SetString("name", "Ada");
        store.DeleteKey("coin");
        EXPECT_FALSE(store.HasKey("coin"));
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_TRUE(log_->Contains("opening the store"));
    // Read after the block has ended and the store is closed: the deletion and the new name must
    // both be in the file.
    EXPECT_EQ(RowsOnDisk(file_), (std::map<std::string, std::string>{{"name", "text:Ada"}}));

    bool opened = false;
    {
        // No method is called on this one, so its destructor alone must see the opening through.
        // The lambda also writes to a local by reference, which is sound only while the worker
        // finishes before the block ends.
        StoreOpenedAhead unused([&] {
            opened = true;
            return OpenSqliteStore(file_);
        });
    }
    EXPECT_TRUE(opened);
}

// The page's store is handed to the engine before the browser has read the progress back: the
// engine's frame save before then stores nothing, any read or write then ends the program
// rather than see a first run or write over the player's progress, and once opened every call
// is the file's.
TEST_F(StoreTest, StoreOpenedLaterIsNothingUntilOpenedThenTheFile) {
    {
        auto store = OpenSqliteStore(file_);
        ASSERT_NE(store, nullptr);
        store->SetInt("coin", 120);
        ASSERT_TRUE(store->Flush());
    }
    StoreOpenedLater store;
    EXPECT_FALSE(store.opened());
    EXPECT_TRUE(store.Flush());
    EXPECT_DEATH(store.GetInt("coin"), "\"coin\" asked of the store before it was opened");
    EXPECT_DEATH(store.SetInt("coin", 0), "before it was opened");

    store.Open(OpenSqliteStore(file_));
    ASSERT_TRUE(store.opened());
    EXPECT_EQ(store.GetInt("coin"), 120);
    store.SetString("name", "Ada");
    store.DeleteKey("coin");
    EXPECT_FALSE(store.HasKey("coin"));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(RowsOnDisk(file_), (std::map<std::string, std::string>{{"name", "text:Ada"}}));
}

}  // namespace
}  // namespace tf
