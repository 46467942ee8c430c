// The server's community actions on any request fields, with and without a valid login: the reply
// holds only tags the server writes (no "<" or ">" of the request inside a value), and a refusal
// changes no table.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/crypto.hpp"
#include "server/server.hpp"
#include "server/storage.hpp"
#include "tests/engine/platform/temp_dir.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

// Turns each input into one request to an in-process CloudService on an SQLite store and checks
// the tags of the reply. The first byte picks the action, the second the login and the clock step,
// and the rest becomes the request's own fields. Service, database and clock live on between
// inputs, so a reply can depend on the requests before it. The account and its campaign are set up
// once, ahead of the first fuzzed request.
const char* const kActions[] = {"Multi_ChangePlayerName",
                                "GetGameSavesListV2",
                                "GetGameSaveV2",
                                "SetGameSaveParamsV2",
                                "CompletedChallangeOfTheDay",
                                "GetChallangeOfTheDayLeaderboard",
                                "LoginV2"};

// What the server may write after a "<".
const std::string_view kTags[] = {"ERROR=",
                                  "TOTAL_COUNT=",
                                  "SAVE>",
                                  "/SAVE>",
                                  "PARAMS>",
                                  "/PARAMS>",
                                  "##SAVE>",
                                  "/##SAVE>",
                                  "##SAVE_",
                                  "NO_SAVE>",
                                  "AUTHOR_NOT_FOUND>",
                                  "SETPARAMS_OK>",
                                  "SCORE_PLAYER>",
                                  "/SCORE_PLAYER>",
                                  "CHANGENAME_OK>",
                                  "OK>",
                                  "LOGIN_OK>",
                                  "MIN_SAVE_DELAY=",
                                  "EVERY_ENTER_LOGINS=",
                                  "ACCOUNT_ID=",
                                  "NEWSLETTER=",
                                  "PLAYER_NAME=",
                                  "BAN_INFO="};

// The service reads its time from here through unixNow, so raising this value moves its clock
// without waiting.
std::int64_t clockNow = 1'800'000'000;

struct World {
  World() {
    storage = server::openSqliteStorage((dir / "fuzz.sqlite").string());
    server::ServerOptions o;
    o.requestsPerSecond = 0;
    // Password hashing is slow by design; libsodium's minimum cost keeps requests that hash a
    // password quick enough to fuzz.
    o.hashCost = {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    o.log = [](const std::string&) {};
    o.unixNow = [] { return clockNow; };
    service = std::make_unique<server::CloudService>(o, storage);
    head = "Hash=" + eng::crypto::urlEscape(server::SharedSettings::built().gameHash);
    login = "&Mail=f%40b.cd&Password=" + eng::crypto::md5Hex("pw");
  }
  // Declared first so that it is destroyed last: the service and the storage let go of the
  // database before its folder goes.
  eng::platform_test::TempDir dir;
  std::shared_ptr<server::Storage> storage;
  std::unique_ptr<server::CloudService> service;
  std::string head;
  std::string login;
  std::string campaignId;  // the public id of the fuzz account's published campaign
};

World& world() {
  static World w;
  return w;
}

void setUp(World& w) {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string registered = w.service->handle("Action=RegisterV2&" + w.head + w.login, "1.2.3.4");
  fuzz::check(registered.rfind("<LOGIN_OK>", 0) == 0, "the fuzz account cannot register: " + registered);
  const std::size_t at = registered.find("<ACCOUNT_ID=");
  fuzz::check(at != std::string::npos, "the fuzz account has no id");
  // The account id fills the upper 32 bits and the lower half is 1, so account 1 gives 4294967297.
  // The 12 skipped characters are "<ACCOUNT_ID=", and stoll stops at the closing ">".
  w.campaignId = std::to_string(std::stoll(registered.substr(at + 12)) * (std::int64_t{1} << 32) + 1);
  const std::string text = "campaign";
  // The digest covers the save text followed by the salt, so it must be made from the same text
  // that the request sends.
  const std::string digest = eng::crypto::md5Hex(text + server::SharedSettings::built().saveSalt);
  const std::string store = "Action=StoreGameSaveV2&" + w.head + w.login + "&DataMD5_Custom_1=" + digest +
                            "&SaveData_Custom_1=" + text +
                            "&SaveData_Custom_1_prop_0_name=active&SaveData_Custom_1_prop_0_value=1";
  // This reply is compared whole and does not pass through checkTags, which is why kTags has no
  // SAVE_OK.
  fuzz::check(w.service->handle(store, "1.2.3.4") == "<SAVE_OK>", "the fuzz campaign cannot be stored");
}

// Walks the reply once, with opened at 1 between a "<" and its ">". Text between tags is free, but
// each "<" must start a kTags entry. "<PLAYER_NAME=a<b>" fails at the second "<", because the
// first tag is still open.
void checkTags(const std::string& reply) {
  std::size_t opened = 0;
  for (std::size_t i = 0; i < reply.size(); ++i) {
    if (reply[i] == '>') {
      fuzz::check(opened == 1, "a '>' outside a tag");
      opened = 0;
      continue;
    }
    if (reply[i] != '<') continue;
    fuzz::check(opened == 0, "a '<' inside a tag");
    opened = 1;
    const std::string_view rest = std::string_view(reply).substr(i + 1);
    bool known = false;
    for (std::string_view tag : kTags) known = known || rest.substr(0, tag.size()) == tag;
    fuzz::check(known, "a tag the server never writes");
  }
  fuzz::check(opened == 0, "a tag left open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  World& w = world();
  setUp(w);
  // With seven actions, byte 9 picks index 2, GetGameSaveV2. Adding or reordering entries changes
  // what stored inputs reach.
  const std::string action = kActions[data[0] % std::size(kActions)];
  // The lowest bit adds the login and the other seven give a clock step of 0 to 127 seconds: 123
  // is odd, so it logs in and moves the clock by 61.
  const bool withLogin = (data[1] & 1) != 0;
  // Minutes pass between inputs, so play counts and day limits move too.
  clockNow += data[1] >> 1;
  // "@ID" stands for the published campaign's id, which differs from run to run.
  std::string fields = fuzz::text(data + 2, size - 2);
  for (std::size_t at = fields.find("@ID"); at != std::string::npos; at = fields.find("@ID", at))
    fields.replace(at, 3, w.campaignId);
  const auto before = w.storage->tableCounts();
  // The fields go in unescaped, so the input can bring its own "&" and "=" and repeat names set
  // earlier in the body.
  const std::string body = "Action=" + action + "&" + w.head + (withLogin ? w.login : "") + "&" + fields;
  const std::string reply = w.service->handle(body, "1.2.3.4");
  fuzz::check(!reply.empty(), "an empty reply");
  checkTags(reply);
  if (reply.rfind("<ERROR=", 0) == 0) fuzz::check(w.storage->tableCounts() == before, "a refusal changed a table");
  return 0;
}
