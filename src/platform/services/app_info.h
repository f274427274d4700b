#pragma once
// Facts about the application and the device: version, system language and country, opening a
// web address from the settings, text resources, and the wall clock. Main thread only.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jp {

// The English name of an ISO 639-1 language code, any case ("es" -> "Spanish"); nullopt if unknown.
std::optional<std::string> LanguageEnglishName(std::string_view code);

class AppInfo {
public:
  virtual ~AppInfo() = default;

  // The application's version string.
  virtual std::string Version() const = 0;
  // The English name of the device's language ("Spanish"), "Unknown" when it cannot be told.
  virtual std::string SystemLanguageName() const = 0;
  // The device's two-letter country code ("ES"), empty when it has none.
  virtual std::string CountryCode() const = 0;
  // The text resource of that name (for example "Textos"), nullopt when there is none.
  virtual std::optional<std::string> ReadTextResource(std::string_view name) const = 0;

  // Opens url in the browser, but only when it is one of the addresses of the settings (never one
  // built from input); false, with a log line, otherwise.
  bool OpenWebAddress(std::string_view url);
  // The addresses OpenWebAddress accepts.
  void SetAllowedAddresses(std::vector<std::string> addresses) { allowed_ = std::move(addresses); }
  // Wall-clock time in UTC, shifted by the offset; on the frame clock, that clock instead.
  std::chrono::system_clock::time_point UtcNow() const;
  // The wall clock itself (shifted by the offset), whether or not the frame clock is on.
  std::chrono::system_clock::time_point WallNow() const { return Clock() + offset_; }
  // Puts UtcNow on frame time from now on: the moment given, plus the unscaled seconds pumped since.
  // A recorded session and its replay run on it, so that both read the very same clock.
  void SetFrameClock(std::chrono::system_clock::time_point now);
  bool OnFrameClock() const { return frameClock_.has_value(); }
  // Advances the frame clock (Services::Pump, once per frame, with the frame's unscaled seconds).
  void AdvanceFrameClock(double unscaledSeconds) { frameElapsed_ += unscaledSeconds; }
  // Shifts UtcNow (testing the recharge of lives).
  void SetWallClockOffset(std::chrono::seconds offset) { offset_ = offset; }
  // Once per frame, with the frame's unscaled seconds.
  virtual void Pump(double unscaledSeconds) { (void)unscaledSeconds; }

protected:
  virtual bool Open(const std::string& url) = 0;
  virtual std::chrono::system_clock::time_point Clock() const = 0;

private:
  std::vector<std::string> allowed_;
  std::chrono::seconds offset_{0};
  std::optional<std::chrono::system_clock::time_point> frameClock_;
  double frameElapsed_ = 0;
};

struct DesktopAppOptions {
  std::filesystem::path assetsDir;       // where text resources live
  std::optional<std::string> locale;     // e.g. "es_ES.UTF-8"; unset: LC_ALL, LC_MESSAGES, LANG
  std::optional<std::string> language;   // --lang: a language code ("es") or English name
  std::optional<std::string> country;    // --country: a two-letter code
  std::function<bool(const std::string&)> openUrl;  // unset: the system browser through SDL
};

class DesktopAppInfo final : public AppInfo {
public:
  explicit DesktopAppInfo(DesktopAppOptions options);
  std::string Version() const override;
  std::string SystemLanguageName() const override { return language_; }
  std::string CountryCode() const override { return country_; }
  std::optional<std::string> ReadTextResource(std::string_view name) const override;

protected:
  bool Open(const std::string& url) override;
  std::chrono::system_clock::time_point Clock() const override { return std::chrono::system_clock::now(); }

private:
  DesktopAppOptions options_;
  std::string language_;
  std::string country_;
};

// Driven by a test or script: language, country and resources are set from outside, opened
// addresses are recorded, and the clock starts at a fixed moment and moves only with Pump.
class ScriptedAppInfo final : public AppInfo {
public:
  // The clock starts at start (default 2024-01-01 00:00:00 UTC).
  explicit ScriptedAppInfo(std::chrono::system_clock::time_point start =
                               std::chrono::system_clock::from_time_t(1704067200));
  std::string Version() const override;
  std::string SystemLanguageName() const override { return language_; }
  std::string CountryCode() const override { return country_; }
  std::optional<std::string> ReadTextResource(std::string_view name) const override;
  void Pump(double unscaledSeconds) override;

  void SetSystemLanguageName(std::string name) { language_ = std::move(name); }
  void SetCountryCode(std::string code) { country_ = std::move(code); }
  // A resource by name; with assetsDir set, names not given here are read from there.
  void SetTextResource(std::string name, std::string text) { resources_[std::move(name)] = std::move(text); }
  void SetAssetsDir(std::filesystem::path dir) { assetsDir_ = std::move(dir); }
  // Every address opened, in order.
  const std::vector<std::string>& Opened() const { return opened_; }
  // How many times a resource of that name was asked for.
  int ReadCount(std::string_view name) const;

protected:
  bool Open(const std::string& url) override;
  std::chrono::system_clock::time_point Clock() const override;

private:
  std::string language_ = "English";
  std::string country_ = "US";
  std::map<std::string, std::string, std::less<>> resources_;
  std::filesystem::path assetsDir_;
  std::vector<std::string> opened_;
  mutable std::map<std::string, int, std::less<>> reads_;
  std::chrono::system_clock::time_point start_;
  double elapsed_ = 0;
};

}  // namespace jp
