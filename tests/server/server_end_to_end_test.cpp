// The game's own requests against the real server over HTTPS: registration, login, store and
// load through the request classes the game runs, with the engine's web client checking the
// server's certificate. Covers what only the two sides together show: blocks that travel as a
// digest alone and take the local text, a second device, a store that leaves a save out, a
// store built on an outdated idea of the cloud copy, and two servers in front of one database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/platform/http.hpp"
#include "engine/scene/scene_object.hpp"
#include "missions/custom_campaign_data.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_server_coroutine.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"
#include "tests/online/cloud_request_support.hpp"
#include "tests/server/server_fixture.hpp"

namespace {

using server_test::Block;
using Type = CloudSave_ServerCoroutine::CoroutineType;

// One request the game sent and the reply it got, as the game's web client saw them.
struct Exchange {
  std::string action;
  eng::HttpPairs fields;
  std::string reply;
};

// The game's web client, pointed at a test server: the game asks for its built-in address,
// which this sends to the server of the test (on a port of its own) through a real client that
// trusts only that server's certificate. Every exchange is kept for the test to look at.
class ToTestServer final : public eng::HttpClient {
 public:
  ToTestServer(int port, const std::string& caFile) : inner_(settings(caFile)) { target(port); }

  // Where the game's requests go from now on.
  void target(int port) { url_ = "https://127.0.0.1:" + std::to_string(port) + "/Game/Server.php"; }

  void poll() override {
    inner_.poll();
    // Read here, in the poll that completes them: the game releases a request as soon as it
    // has read it.
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (!it->second->done()) {
        ++it;
        continue;
      }
      exchanges[it->first].reply = it->second->text();
      it = pending_.erase(it);
    }
  }

  std::vector<Exchange> exchanges;
  std::vector<std::string> askedFor;  // the addresses the game asked for

 protected:
  std::shared_ptr<eng::WebRequest> start(Outgoing request) override {
    askedFor.push_back(request.url);
    Exchange e;
    for (const auto& [name, value] : request.fields)
      if (name == "Action") e.action = value;
    e.fields = request.fields;
    exchanges.push_back(std::move(e));
    auto sent = request.method == eng::HttpMethod::PostForm ? inner_.postForm(url_, request.fields, request.headers)
                                                            : inner_.get(url_, request.headers);
    pending_.emplace_back(exchanges.size() - 1, sent);
    return sent;
  }

 private:
  static eng::HttpSettings settings(const std::string& caFile) {
    eng::HttpSettings s;
    s.caFile = caFile;
    return s;
  }
  eng::CurlHttpClient inner_;
  std::string url_;
  std::vector<std::pair<std::size_t, std::shared_ptr<eng::WebRequest>>> pending_;
};

std::string fixtureText(const std::string& name) { return cloudtest::fixture(name); }

// The fixture saves as the game exports them: a gameplay save and two campaigns with the
// properties the editor gives them (campaign 12's title looks like the server's tags).
CloudSave_Saves fixtureSaves() {
  CloudSave_Saves saves;
  saves.AddSave("gameplay", fixtureText("gameplay.json"));
  for (const char* name : {"Custom_7", "Custom_12"}) {
    const std::string text = fixtureText(std::string(name) + ".txt");
    saves.AddSave(name, text, CustomCampaignData::GetSaveCloudProperties(text));
  }
  return saves;
}

bool hasField(const Exchange& e, const std::string& name) {
  for (const auto& kv : e.fields)
    if (kv.first == name) return true;
  return false;
}

class ServerEndToEnd : public server_test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    resetCloudStatics();
    engine = std::make_unique<eng::TestEngine>();
    auto web = std::make_unique<ToTestServer>(port, (dir.path() / "cert.pem").string());
    net = web.get();
    eng::http::install(std::move(web));
    eng::SceneObject::create("game")->addComponent<CloudSave_Game>();
  }

  void TearDown() override {
    // The game's client goes before the servers stop, so no kept-alive connection holds them.
    net = nullptr;
    engine.reset();
    resetCloudStatics();
    ServerFixture::TearDown();
  }

  static void resetCloudStatics() {
    CloudSave_UserSession::resetStatics();
    CloudSave_GameInterface::resetStatics();
    CloudSave_ServerCoroutine_Login::resetStatics();
  }

  // Runs the request as the game does, a timed task on its own object, frame by frame until it
  // has ended.
  void run(CloudSave_ServerCoroutine& request) {
    (void)request.startTask(request.Run(), "request");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (request.IsRunning() && std::chrono::steady_clock::now() < deadline) {
      engine->step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_FALSE(request.IsRunning()) << "no end within 20 s";
  }

  template <class T>
  T* make(Type type) {
    auto* request = dynamic_cast<T*>(CloudSave_ServerCoroutine::Instantiate(type, &calls));
    EXPECT_NE(request, nullptr);
    return request;
  }

  struct LoginOutcome {
    bool ok = false;
    bool savesRead = false;
    CloudSave_Saves saves;
  };

  // A login (or registration) with a typed password; on success the session takes the login
  // and the received cloud copy, as the game's login screen does.
  LoginOutcome login(bool registering, const std::string& mail, const std::string& password,
                     const CloudSave_Saves& local = {}) {
    auto* r = make<CloudSave_ServerCoroutine_Login>(Type::Login);
    if (!r) return {};
    r->InitParams(registering, mail, password, false, local);
    run(*r);
    LoginOutcome out{r->GetResult(), r->GetLoadSaveResult(), r->loadedSaves};
    if (out.ok) {
      CloudSave_UserSession::logged_email = mail;
      CloudSave_UserSession::logged_password = r->GetPasswordDigest();
      if (out.savesRead) {
        CloudSave_UserSession::cloudSaves.Copy(out.saves);
        CloudSave_UserSession::cloudSaveReceived = true;
      }
    }
    r->Destroy();
    engine->step();
    return out;
  }

  // A store of the session's account; on success the set becomes the session's cloud copy.
  bool store(const CloudSave_Saves& saves) {
    auto* r = make<CloudSave_ServerCoroutine_StoreGameSave>(Type::StoreGameSave);
    if (!r) return false;
    r->InitParams(saves);
    run(*r);
    const bool ok = r->GetResult();
    if (ok) CloudSave_UserSession::cloudSaves.Copy(saves);
    r->Destroy();
    engine->step();
    return ok;
  }

  std::pair<bool, CloudSave_Saves> load() {
    auto* r = make<CloudSave_ServerCoroutine_LoadGameSave>(Type::LoadGameSave);
    if (!r) return {};
    run(*r);
    std::pair<bool, CloudSave_Saves> out{r->GetResult(), r->loadedSaves};
    r->Destroy();
    engine->step();
    return out;
  }

  // Another device: a process of its own, with nobody logged in.
  static void otherDevice() {
    CloudSave_UserSession::clearUserAndSession();
    CloudSave_ServerCoroutine_Login::resetStatics();
  }

  // The session as it stands, kept so that a device can be switched back to.
  struct Session {
    std::string email;
    std::string password;
    CloudSave_Saves cloud;
  };
  static Session keep() {
    return {CloudSave_UserSession::logged_email, CloudSave_UserSession::logged_password,
            CloudSave_UserSession::cloudSaves};
  }
  static void resume(const Session& s) {
    CloudSave_UserSession::logged_email = s.email;
    CloudSave_UserSession::logged_password = s.password;
    CloudSave_UserSession::cloudSaves.Copy(s.cloud);
  }

  // The texts the server holds for the account, by save name.
  std::map<std::string, std::string> stored(const std::string& mail) {
    std::map<std::string, std::string> out;
    const auto account = storage->findAccountByEmailKey(lower(mail));
    EXPECT_TRUE(account.has_value()) << mail;
    if (!account) return out;
    for (const auto& s : storage->loadSaves(account->id)) out[s.name] = s.text;
    return out;
  }

  static std::string lower(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }

  static std::map<std::string, std::string> texts(const CloudSave_Saves& saves) {
    std::map<std::string, std::string> out;
    for (int i = 0; i < saves.GetSavesCount(); ++i) out[saves.GetSaveName(i)] = saves.GetSave(i);
    return out;
  }

  // The last exchange of that action.
  const Exchange& last(const std::string& action) {
    static const Exchange none;
    for (auto it = net->exchanges.rbegin(); it != net->exchanges.rend(); ++it)
      if (it->action == action) return *it;
    ADD_FAILURE() << "no " << action << " was sent";
    return none;
  }

  std::unique_ptr<eng::TestEngine> engine;
  ToTestServer* net = nullptr;
  cloudtest::Recorder calls;
  const std::string mail = "Pilot.One@Example.org";
};

TEST_P(ServerEndToEnd, TheGameRegistersStoresLoadsAndLogsIn) {
  const LoginOutcome reg = login(true, mail, "secret-1");
  ASSERT_TRUE(reg.ok) << ::testing::PrintToString(calls.events);
  // A new account has no saves: "<NO_SAVE>" is a readable, empty set.
  EXPECT_TRUE(reg.savesRead);
  EXPECT_EQ(reg.saves.GetSavesCount(), 0);
  const auto account = storage->findAccountByEmailKey(lower(mail));
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, static_cast<std::uint32_t>(account->id));
  // The game asked for its own server's address; only the port was the test's.
  ASSERT_FALSE(net->askedFor.empty());
  EXPECT_EQ(net->askedFor.front(), CloudSave_Config::URLtoServer());

  const CloudSave_Saves saves = fixtureSaves();
  ASSERT_TRUE(store(saves)) << ::testing::PrintToString(calls.events);
  EXPECT_EQ(stored(mail), texts(saves));

  const auto [loaded, cloud] = load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(texts(cloud), texts(saves));
  // The game's own properties come back with the campaigns (the server may add its figures).
  for (const char* name : {"Custom_7", "Custom_12"}) {
    const CloudSave_Properties& got = cloud.GetSaveProperties(std::string_view(name));
    for (const auto& p : saves.GetSaveProperties(std::string_view(name)))
      EXPECT_NE(std::find(got.begin(), got.end(), p), got.end()) << name << " lost " << p.first;
  }

  // A later login of the same account, on a device without saves, receives the same set.
  otherDevice();
  const LoginOutcome again = login(false, "pilot.one@example.org", "secret-1");
  ASSERT_TRUE(again.ok);
  ASSERT_TRUE(again.savesRead);
  EXPECT_EQ(texts(again.saves), texts(saves));
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, static_cast<std::uint32_t>(account->id));
}

TEST_P(ServerEndToEnd, BlocksTheGameHasTravelAsDigestsAndTakeTheLocalText) {
  ASSERT_TRUE(login(true, mail, "secret-1").ok);
  const CloudSave_Saves saves = fixtureSaves();
  ASSERT_TRUE(store(saves));

  // The same device logs in again; since the store it changed its career save only.
  CloudSave_Saves local = saves;
  local.AddSave("gameplay", "{\"changed\":\"on this device\"}");
  otherDevice();
  const LoginOutcome again = login(false, mail, "secret-1", local);
  ASSERT_TRUE(again.ok);
  ASSERT_TRUE(again.savesRead);

  const std::vector<Block> sent = server_test::blocks(last("LoginV2").reply);
  ASSERT_EQ(sent.size(), 3u);
  for (const Block& b : sent) {
    SCOPED_TRACE(b.name);
    // Unchanged saves come without their text; the changed one with the cloud's.
    EXPECT_EQ(b.text.empty(), b.name != "gameplay");
    EXPECT_EQ(b.digest, CloudSave_Utils::MD5_encryptWithSalt(saves.GetSave(b.name)));
  }
  // The game fills the empty blocks from its own saves and takes the cloud's career save.
  EXPECT_EQ(texts(again.saves), texts(saves));
}

TEST_P(ServerEndToEnd, ASecondDeviceGetsWhatTheFirstStored) {
  ASSERT_TRUE(login(true, mail, "secret-1").ok);
  const CloudSave_Saves first = fixtureSaves();
  ASSERT_TRUE(store(first));
  const Session deviceA = keep();

  otherDevice();
  CloudSave_Saves fresh;
  fresh.AddSave("gameplay", "{\"fresh\":\"install\"}");
  // A wrong password is refused with the server's key, and the session stays empty.
  const LoginOutcome wrong = login(false, mail, "secret-2", fresh);
  EXPECT_FALSE(wrong.ok);
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  EXPECT_NE(std::find(calls.events.begin(), calls.events.end(), "warn:<ERROR=tCloudErrorWrongLogin>"),
            calls.events.end())
      << ::testing::PrintToString(calls.events);

  const LoginOutcome b = login(false, mail, "secret-1", fresh);
  ASSERT_TRUE(b.ok);
  ASSERT_TRUE(b.savesRead);
  EXPECT_EQ(texts(b.saves), texts(first));
  const auto [loaded, cloud] = load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(texts(cloud), texts(first));

  // Device B plays on and stores; device A's next login receives B's career.
  CloudSave_Saves second = b.saves;
  second.AddSave("gameplay", "{\"career\":\"continued on device B\"}");
  ASSERT_TRUE(store(second));
  resume(deviceA);
  const LoginOutcome a = login(false, mail, "secret-1", first);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(texts(a.saves), texts(second));
}

TEST_P(ServerEndToEnd, ASaveLeftOutOfAStoreIsGone) {
  ASSERT_TRUE(login(true, mail, "secret-1").ok);
  const CloudSave_Saves all = fixtureSaves();
  ASSERT_TRUE(store(all));
  const auto before = counts();

  // The player deleted campaign 7; the rest is as the cloud has it.
  CloudSave_Saves kept;
  kept.AddSave("gameplay", all.GetSave("gameplay"));
  kept.AddSave("Custom_12", all.GetSave("Custom_12"), all.GetSaveProperties(std::string_view("Custom_12")));
  ASSERT_TRUE(store(kept)) << ::testing::PrintToString(calls.events);
  // Both saves were sent as their digests alone.
  const Exchange& sent = last("StoreGameSaveV2");
  EXPECT_TRUE(hasField(sent, "DataMD5_gameplay"));
  EXPECT_TRUE(hasField(sent, "DataMD5_Custom_12"));
  EXPECT_FALSE(hasField(sent, "SaveData_gameplay"));
  EXPECT_FALSE(hasField(sent, "SaveData_Custom_12"));
  EXPECT_FALSE(hasField(sent, "DataMD5_Custom_7"));

  EXPECT_EQ(stored(mail), texts(kept));
  const auto [loaded, cloud] = load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(texts(cloud), texts(kept));
  EXPECT_FALSE(cloud.HaveSave("Custom_7"));
  const auto after = counts();
  EXPECT_EQ(after.at("saves"), before.at("saves") - 1);
  EXPECT_EQ(after.at("save_properties"),
            before.at("save_properties") -
                static_cast<std::int64_t>(all.GetSaveProperties(std::string_view("Custom_7")).size()));
}

TEST_P(ServerEndToEnd, AStoreOnAnOutdatedCloudCopyIsRefusedWhole) {
  ASSERT_TRUE(login(true, mail, "secret-1").ok);
  const CloudSave_Saves first = fixtureSaves();
  ASSERT_TRUE(store(first));
  const Session deviceA = keep();

  // Device B moves the career on in the cloud.
  otherDevice();
  const LoginOutcome b = login(false, mail, "secret-1");
  ASSERT_TRUE(b.ok);
  CloudSave_Saves second = b.saves;
  second.AddSave("gameplay", "{\"career\":\"moved on by device B\"}");
  ASSERT_TRUE(store(second));
  const auto cloudBefore = stored(mail);
  const auto countsBefore = counts();

  // Device A still takes its old career for the cloud's: it sends it as a digest alone, with a
  // changed campaign beside it. Neither may land.
  resume(deviceA);
  calls.events.clear();
  CloudSave_Saves stale = first;
  stale.AddSave("Custom_7", first.GetSave("Custom_7") + "\nedited on device A",
                first.GetSaveProperties(std::string_view("Custom_7")));
  EXPECT_FALSE(store(stale));
  const Exchange& sent = last("StoreGameSaveV2");
  EXPECT_FALSE(hasField(sent, "SaveData_gameplay"));
  EXPECT_TRUE(hasField(sent, "SaveData_Custom_7"));
  EXPECT_EQ(sent.reply, "<ERROR=tCloudErrorStaleSave>");
  EXPECT_NE(std::find(calls.events.begin(), calls.events.end(), "warn:<ERROR=tCloudErrorStaleSave>"),
            calls.events.end())
      << ::testing::PrintToString(calls.events);
  // The game keeps its idea of the cloud copy after a refusal.
  EXPECT_EQ(texts(CloudSave_UserSession::cloudSaves), texts(first));
  EXPECT_EQ(stored(mail), cloudBefore);
  EXPECT_EQ(counts(), countsBefore);
}

TEST_P(ServerEndToEnd, TwoServersOnOneDatabaseServeTheSameAccounts) {
  if (GetParam() != "postgresql") GTEST_SKIP() << "one SQLite file belongs to one server";
  const int secondPort = startSecond(server::openPostgresStorage(scratch->url()));
  ASSERT_GT(secondPort, 0);

  ASSERT_TRUE(login(true, mail, "secret-1").ok);
  const CloudSave_Saves first = fixtureSaves();
  ASSERT_TRUE(store(first));

  // Another device reaches the other server: the account and its saves are there.
  net->target(secondPort);
  otherDevice();
  const LoginOutcome b = login(false, mail, "secret-1");
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(texts(b.saves), texts(first));
  CloudSave_Saves second = b.saves;
  second.AddSave("gameplay", "{\"career\":\"stored through the second server\"}");
  ASSERT_TRUE(store(second));

  // And what was stored through the second is loaded through the first.
  net->target(port);
  const auto [loaded, cloud] = load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(texts(cloud), texts(second));
  // A registration through one server is seen by the other: the e-mail is taken there too.
  net->target(secondPort);
  otherDevice();
  calls.events.clear();
  EXPECT_FALSE(login(true, "PILOT.ONE@example.org", "secret-3").ok);
  EXPECT_NE(std::find(calls.events.begin(), calls.events.end(), "warn:<ERROR=tCloudErrorAccountExists>"),
            calls.events.end())
      << ::testing::PrintToString(calls.events);
}

INSTANTIATE_TEST_SUITE_P(, ServerEndToEnd, ::testing::Values("sqlite", "postgresql"), server_test::backendName);

// Stores of many players at once, straight to the storage: the SQLite backend commits those
// that arrive together in one transaction, so a refused store among them must take nothing of
// the others with it, and leave nothing of its own behind.
class ServerConcurrentStores : public server_test::ServerFixture {};

TEST_P(ServerConcurrentStores, StoresArrivingTogetherAreEachWholeOrRefused) {
  constexpr int kPlayers = 24;
  constexpr int kRounds = 6;
  std::vector<std::int64_t> ids;
  for (int i = 0; i < kPlayers; ++i) {
    server::Account a;
    a.id = 1000 + i;
    a.email = "player" + std::to_string(i) + "@example.org";
    a.emailKey = a.email;
    a.passwordHash = "not used here";
    ASSERT_EQ(storage->createAccount(a), server::CreateResult::Created);
    ids.push_back(a.id);
  }
  auto upload = [](const std::string& name, const std::string& text, server::SaveProperties props = {}) {
    return server::SaveUpload{name, server_test::digest(text), text, std::move(props)};
  };
  auto digestOnly = [](const std::string& name, const std::string& digest) {
    return server::SaveUpload{name, digest, std::nullopt, {}};
  };
  const std::string campaign = "campaign text";
  for (const std::int64_t id : ids)
    ASSERT_EQ(
        storage->storeSaves(id, {upload("gameplay", "round -1"), upload("Custom_1", campaign, {{"active", "0"}})}),
        server::StoreResult::Stored);

  // Even players store a new career with their campaign as a digest; odd ones claim a campaign
  // digest the server never had, beside a new career and a new save; one more names no account.
  for (int round = 0; round < kRounds; ++round) {
    std::vector<server::StoreResult> results(kPlayers + 1, server::StoreResult::NoAccount);
    std::vector<std::string> errors(kPlayers + 1);
    std::latch start(kPlayers + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i <= kPlayers; ++i)
      threads.emplace_back([&, i] {
        const bool stale = i % 2 == 1;
        const std::int64_t id = i < kPlayers ? ids[static_cast<std::size_t>(i)] : 999;
        std::vector<server::SaveUpload> saves = {
            upload("gameplay", "round " + std::to_string(round) + " of " + std::to_string(i)),
            digestOnly("Custom_1", stale ? server_test::digest("another campaign") : server_test::digest(campaign))};
        if (stale) saves.push_back(upload("Custom_2", "never stored"));
        start.arrive_and_wait();
        try {
          results[static_cast<std::size_t>(i)] = storage->storeSaves(id, saves);
        } catch (const std::exception& e) {
          errors[static_cast<std::size_t>(i)] = e.what();
        }
      });
    for (auto& t : threads) t.join();

    for (int i = 0; i < kPlayers; ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + ", player " + std::to_string(i));
      const auto u = static_cast<std::size_t>(i);
      EXPECT_EQ(errors[u], "");
      const bool stale = i % 2 == 1;
      EXPECT_EQ(results[u], stale ? server::StoreResult::StaleSave : server::StoreResult::Stored);
      std::map<std::string, std::string> got;
      for (const auto& save : storage->loadSaves(ids[u])) got[save.name] = save.text;
      const std::string career = stale ? "round -1" : "round " + std::to_string(round) + " of " + std::to_string(i);
      EXPECT_EQ(got, (std::map<std::string, std::string>{{"Custom_1", campaign}, {"gameplay", career}}));
    }
    EXPECT_EQ(errors[kPlayers], "");
    EXPECT_EQ(results[kPlayers], server::StoreResult::NoAccount);
  }
  const auto rows = counts();
  EXPECT_EQ(rows.at("saves"), 2 * kPlayers);
  EXPECT_EQ(rows.at("save_properties"), kPlayers);
}

INSTANTIATE_TEST_SUITE_P(, ServerConcurrentStores, ::testing::Values("sqlite", "postgresql"), server_test::backendName);

}  // namespace
