/*
 * Covers the services that touch the operating system: opening web addresses, the clipboard, a
 * persistent device id and the preferred language. Each is steered from outside through a
 * replaceable hook, installed preference stores or environment variables, so no browser starts and
 * no real preferences change. All of these are global to the process, which is why the fixtures
 * and EnvGuard put things back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/system.hpp"

namespace eng {
namespace {

// Sets or clears environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  // A null value removes the variable, which is not the same as setting it to an empty string.
  void set(const char* name, const char* value) {
    remember(name);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvGuard() {
    // Restores in reverse because a name may be set several times. If a variable goes from its old
    // value to unset to "12", undoing the newest change first makes the old value the last one
    // written.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  void remember(const char* name) {
    // The text is copied at once, since a later setenv or unsetenv may invalidate the pointer from
    // getenv. The optional keeps unset apart from empty.
    const char* v = std::getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class PlatformSystemUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The opener captures this, so TearDown must replace it before the fixture is destroyed.
    // openerResult is read at each call, which lets a test change the outcome midway.
    system::setUrlOpener([this](std::string_view url) {
      opened.emplace_back(url);
      return openerResult;
    });
  }
  void TearDown() override { system::setUrlOpener({}); }
  std::vector<std::string> opened;
  bool openerResult = true;
};

TEST_F(PlatformSystemUrl, WebAddressesAreHandedOverUnchanged) {
  EXPECT_TRUE(system::openUrl("https://example.com/news?id=7"));
  // The scheme is recognised in any letter case, yet the address must reach the opener exactly as
  // written.
  EXPECT_TRUE(system::openUrl("HTTP://Example.com"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/news?id=7", "HTTP://Example.com"}));
  openerResult = false;  // the browser could not be started
  EXPECT_FALSE(system::openUrl("https://example.com/"));
}

TEST_F(PlatformSystemUrl, EverythingElseIsRefusedWithAWarning) {
  // Besides other schemes, the list holds web addresses that are malformed: no host, a space
  // inside, and a line break after a valid start.
  const char* refused[] = {
      "file:///etc/passwd", "javascript:alert(1)", "mailto:a@example.com",      "data:text/html,hi",
      "https://",           "http://exa mple.com", "https://example.com/\r\nx", "",
      "steam://run/1"};
  for (const char* url : refused) {
    LogCapture cap;
    EXPECT_FALSE(system::openUrl(url)) << url;
    EXPECT_EQ(cap.countContaining("system: refused to open"), 1u) << url;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(PlatformSystemUrl, RefusalLogStaysOnOneLine) {
  LogCapture cap;
  EXPECT_FALSE(system::openUrl("javascript:x\nforged line"));
  // The newline is replaced by ?, so text from an address cannot start a log line of its own.
  EXPECT_EQ(cap.count("system: refused to open javascript:x?forged line"), 1u);
}

TEST(PlatformSystemClipboard, WorksWithoutVideo) {
  EXPECT_TRUE(system::setClipboardText("Jasta 11 \xE2\x9C\x88"));
  EXPECT_EQ(system::getClipboardText(), "Jasta 11 \xE2\x9C\x88");
  EXPECT_TRUE(system::setClipboardText(""));
  EXPECT_EQ(system::getClipboardText(), "");
}

class PlatformSystemDeviceId : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<MemoryPrefs>();
    // prefs takes ownership in the next line; this pointer is only for looking inside and is valid
    // until other stores are installed.
    store = s.get();
    prefs::install(std::move(s), std::make_unique<MemoryPrefs>());
  }
  void TearDown() override { prefs::install(nullptr, nullptr); }
  MemoryPrefs* store = nullptr;
};

TEST_F(PlatformSystemDeviceId, CreatedOnceSavedAndThenStable) {
  const std::string id = system::deviceId();
  // The shape of a random UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  EXPECT_EQ(store->getString("DeviceId"), id);
  EXPECT_EQ(store->saveCount(), 1);
  EXPECT_EQ(system::deviceId(), id);
  EXPECT_EQ(store->saveCount(), 1);  // reading it again writes nothing

  // Installs new empty stores and points store at the new one, so no DeviceId is found and another
  // has to be made.
  SetUp();  // a fresh installation gets a different id
  EXPECT_NE(system::deviceId(), id);
}

TEST_F(PlatformSystemDeviceId, KeepsAStoredIdAndReplacesAMangledOne) {
  store->setString("DeviceId", "0123abcd-0000-4000-8000-00000000beef");
  EXPECT_EQ(system::deviceId(), "0123abcd-0000-4000-8000-00000000beef");
  // The unary + turns each lambda into a plain function pointer, giving the list one element type.
  // The last case stores an int, for which getString answers with its fallback.
  for (auto mangle :
       {+[](Prefs& p) { p.setString("DeviceId", ""); }, +[](Prefs& p) { p.setString("DeviceId", "hand edited"); },
        +[](Prefs& p) { p.setInt("DeviceId", 42); }}) {
    mangle(*store);
    const std::string id = system::deviceId();
    // 32 hex digits and 4 hyphens, so none of the mangled values could pass.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(store->getString("DeviceId"), id);
  }
}

TEST(PlatformSystemLanguage, OverrideIsNormalisedToALanguageCode) {
  const std::pair<const char*, const char*> cases[] = {{"de", "de"},    {"FR", "fr"},          {"pt_BR", "pt"},
                                                       {"en-US", "en"}, {"zh_CN.UTF-8", "zh"}, {"fil", "fil"}};
  for (const auto& [value, expected] : cases) {
    // Created inside the loop, so each case ends with the variable restored.
    EnvGuard env;
    env.set("AERODROME_LANGUAGE", value);
    EXPECT_EQ(system::preferredLanguageCode(), expected) << value;
  }
}

TEST(PlatformSystemLanguage, SystemLocaleIsUsedWithoutOverride) {
  EnvGuard env;
  // Cleared so that LANG alone decides; whatever the machine running the test has set in these
  // could otherwise change the result.
  for (const char* name : {"AERODROME_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.set(name, nullptr);
  env.set("LANG", "it_IT.UTF-8");
  EXPECT_EQ(system::preferredLanguageCode(), "it");
  // An override that is not a language code is ignored.
  env.set("AERODROME_LANGUAGE", "12");
  EXPECT_EQ(system::preferredLanguageCode(), "it");
  // The "C" locale says nothing about the language.
  env.set("AERODROME_LANGUAGE", nullptr);
  env.set("LANG", "C");
  // English is the fallback when neither the override nor the locale names a language.
  EXPECT_EQ(system::preferredLanguageCode(), "en");
  env.set("LANG", nullptr);
  EXPECT_EQ(system::preferredLanguageCode(), "en");
}

}  // namespace
}  // namespace eng
