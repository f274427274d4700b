/*
 * Turns the program's arguments into a Launch, an error message or a text to print.
 * ReadCommandLine wraps ParseCommandLine for the program's start and turns its outcome into output
 * and an exit status; ParseCommandLine itself prints nothing. It sets the default folders first,
 * then goes one of two ways: a leading "save" gathers the words of a save command, otherwise the
 * flags are matched one by one and numbers are checked before they are stored. Parsing stops at
 * the first bad argument, so after a failure the Launch is only partly filled.
 */
#include "app/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "text/texts.h"

#ifndef JP_VERSION
// Used only when the build defines no JP_VERSION. replay_file.cpp repeats this default, and the
// two must agree, or --version would name another version than the one replays are matched
// against.
#define JP_VERSION "0.0.0"
#endif

namespace jp {
namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: jollyport [options]\n"
    "       jollyport save show | export FILE | import FILE | reset   [--data-dir DIR]\n"
    "\n"
    "Plays Jollyport in a window (the mouse is the finger; Escape is a phone's back button).\n"
    "\n"
    "  --headless            run without window or sound, 60 frames per second of simulated time\n"
    "  --frames N            headless: stop after N frames (default 600)\n"
    "  --scene NAME          start in this scene (a build-table name, or FILE.scene.json under scenes/)\n"
    "  --seed N              seed of the random generator (default 0)\n"
    "  --script FILE         timed input events (JSON list; see README)\n"
    "  --report FILE         write a JSON report of the run at its end\n"
    "  --record FILE         write the session as it is played to FILE, to be replayed\n"
    "  --replay FILE         play a recorded session again (headless: exactly; in a window: to watch)\n"
    "  --data-dir DIR        folder of the saved settings (default $XDG_DATA_HOME/jollyport)\n"
    "  --lang CODE           system language to report (e.g. es, fr); default from the locale\n"
    "  --country CC          country code to report (e.g. ES); default from the locale\n"
    "  --language CODE       play in this language (EN ES FR PT RU DE IT ID), saved as the settings panel does\n"
    "  --wall-clock-offset S shift the UTC wall clock by S seconds (testing the life recharge)\n"
    "  --window WxH          open the window at this size (default: the largest that fits the screen)\n"
    "  --fullscreen          open full screen (F11 toggles it while playing)\n"
    "  --msaa N              anti-aliasing samples, 0, 2 or 4 (default: 4, off under software drawing\n"
    "                        and on screens of dense pixels)\n"
    "  --render-scale F      draw the 3D scene at F (0.25 to 1) of the screen's size, the interface sharp\n"
    "                        (default: about 1.3 million pixels of scene in a window, 1 headless)\n"
    "  --uncapped            draw every frame as fast as it comes, no vsync or rest (benchmarks)\n"
    "  --verbose             print the game's debug log on standard error\n"
    "  --relaxed             relaxed play for this run: 50 % more time, targets a third slower\n"
    "  --screenshot FILE.png write what the screen shows at --at SECONDS of the run\n"
    "  --at SECONDS          when to take the screenshot (default 1)\n"
    "  --check-scenes        check every shipped scene and prefab file, then exit\n"
    "  --help, --version\n";

// Converts the whole of s with convert (a std::sto... call); false when anything is left over or it throws.
template <class T, class Convert>
bool ParseWhole(const std::string& s, T& out, Convert convert) {
  // convert reports in n how far it read: "12abc" gives 12 with n = 2 against a size of 5, so it
  // is refused. Empty text or a number too large for the type makes the std calls throw, which
  // also ends as false. out may hold the partial number by then, so use it only after true.
  try {
    size_t n = 0;
    out = convert(s, &n);
    return n == s.size();
  } catch (...) {
    return false;
  }
}
bool ParseInt(const std::string& s, long long& out) {
  return ParseWhole(s, out, [](const std::string& t, size_t* n) { return std::stoll(t, n); });
}
bool ParseDouble(const std::string& s, double& out) {
  return ParseWhole(s, out, [](const std::string& t, size_t* n) { return std::stod(t, n); });
}

}  // namespace

std::string DefaultRoot() {
  if (const char* r = std::getenv("JP_ROOT"); r && *r) return r;
  // Installed: the data sits in share/jollyport beside the program's bin/.
  std::error_code ec;
  // A program at /usr/bin/jollyport leads to /usr/share/jollyport: the first parent_path drops the
  // program's name, the second drops bin. With ec passed in, an unreadable link does not throw but
  // falls through to the next choice.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path installed = self.parent_path().parent_path() / "share" / "jollyport";
    if (fs::exists(installed / "scenes" / "build.json", ec)) return installed.string();
  }
#ifdef JP_SOURCE_ROOT
  return JP_SOURCE_ROOT;
#else
  return ".";
#endif
}

std::string DefaultDataDir() {
  // The *x test treats an empty variable as unset; without it the path would become /jollyport at
  // the top of the file system. The folder is named here, not created.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/jollyport";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/jollyport";
  return "./jollyport-data";
}

bool ParseCommandLine(const std::vector<std::string>& args, Launch& L, std::string& error, bool& exitNow,
                      std::string& printed) {
  exitNow = false;
  L.options.root = DefaultRoot();
  L.options.dataDir = DefaultDataDir();
  size_t i = 0;
  if (!args.empty() && args[0] == "save") {
    // --data-dir may stand anywhere among the words; the others are kept in order and unchecked.
    // From "save export a.json --data-dir d", saveArgs gets export and a.json.
    for (i = 1; i < args.size(); ++i) {
      if (args[i] == "--data-dir") {
        if (i + 1 >= args.size()) {
          error = "--data-dir needs a folder";
          return false;
        }
        L.options.dataDir = args[++i];
        L.dataDirGiven = true;
      } else {
        L.saveArgs.push_back(args[i]);
      }
    }
    if (L.saveArgs.empty()) {
      error = "save needs a command: show, export FILE, import FILE or reset";
      return false;
    }
    return true;
  }
  // Takes the word after the flag and moves the shared index i onto it, so that the loop's ++i
  // then passes both. The word is taken as it stands, even when it begins with dashes.
  auto value = [&](const std::string& flag, std::string& out) {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    // Help and version return at once: arguments after them are not read, while a bad one before
    // them has already failed.
    if (a == "--help" || a == "-h") {
      printed = kUsage;
      exitNow = true;
      return true;
    } else if (a == "--version") {
      printed = std::string("jollyport ") + JP_VERSION + "\n";
      exitNow = true;
      return true;
    } else if (a == "--headless") {
      L.options.headless = true;
    } else if (a == "--fullscreen") {
      L.options.fullscreen = true;
    } else if (a == "--verbose") {
      L.options.verbose = true;
    } else if (a == "--window") {
      if (!value(a, v)) return false;
      long long ww = 0, wh = 0;
      // In 540x1170 the x is at 3, which gives "540" and "1170". A second x would stay in the
      // height, where ParseInt refuses it as left over.
      size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), ww) || !ParseInt(v.substr(x + 1), wh) || ww < 180 ||
          wh < 390 || ww > 16384 || wh > 16384) {
        error = "--window needs a size WIDTHxHEIGHT in pixels, at least 180x390 (like 540x1170), not \"" + v + "\"";
        return false;
      }
      L.options.windowWidth = int(ww);
      L.options.windowHeight = int(wh);
      L.options.windowSizeGiven = true;
    } else if (a == "--msaa") {
      long long n;
      if (!value(a, v)) return false;
      if (!ParseInt(v, n) || (n != 0 && n != 2 && n != 4)) {
        error = "--msaa needs 0, 2 or 4 samples, not \"" + v + "\"";
        return false;
      }
      L.options.msaa = int(n);
    } else if (a == "--render-scale") {
      double d;
      if (!value(a, v)) return false;
      // The range is tested in negated form so that NaN, which std::stod reads from "nan", is
      // refused too: both comparisons with it are false.
      if (!ParseDouble(v, d) || !(d >= 0.25 && d <= 1)) {
        error = "--render-scale needs a fraction from 0.25 to 1, not \"" + v + "\"";
        return false;
      }
      L.options.renderScale = float(d);
    } else if (a == "--uncapped") {
      L.options.uncapped = true;
    } else if (a == "--relaxed") {
      L.options.relaxed = true;
    } else if (a == "--check-scenes") {
      L.checkScenes = true;
    } else if (a == "--frames") {
      long long n;
      if (!value(a, v)) return false;
      // Negative counts are refused, which keeps Launch's initial -1 free to mean that no --frames
      // was given; 0 is accepted.
      if (!ParseInt(v, n) || n < 0) {
        error = "--frames needs a whole number of frames, not \"" + v + "\"";
        return false;
      }
      L.frames = n;
    } else if (a == "--seed") {
      long long n;
      if (!value(a, v)) return false;
      // The bound is tested on the long long, because the cast to uint32_t below would wrap:
      // 4294967296 would become seed 0.
      if (!ParseInt(v, n) || n < 0 || n > 0xffffffffLL) {
        error = "--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"";
        return false;
      }
      L.options.seed = uint32_t(n);
    } else if (a == "--wall-clock-offset") {
      long long n;
      if (!value(a, v)) return false;
      if (!ParseInt(v, n)) {
        error = "--wall-clock-offset needs whole seconds, not \"" + v + "\"";
        return false;
      }
      L.options.wallClockOffset = n;
    } else if (a == "--at") {
      double d;
      if (!value(a, v)) return false;
      if (!ParseDouble(v, d) || d < 0) {
        error = "--at needs seconds (0 or more), not \"" + v + "\"";
        return false;
      }
      L.options.screenshotAt = d;
    } else if (a == "--scene") {
      if (!value(a, L.scene)) return false;
    } else if (a == "--script") {
      if (!value(a, L.options.scriptFile)) return false;
    } else if (a == "--report") {
      if (!value(a, L.reportFile)) return false;
    } else if (a == "--record") {
      if (!value(a, L.recordFile)) return false;
    } else if (a == "--replay") {
      if (!value(a, L.replayFile)) return false;
    } else if (a == "--data-dir") {
      if (!value(a, L.options.dataDir)) return false;
      L.dataDirGiven = true;
    } else if (a == "--lang") {
      if (!value(a, L.options.lang)) return false;
    } else if (a == "--country") {
      if (!value(a, L.options.country)) return false;
    } else if (a == "--language") {
      if (!value(a, v)) return false;
      // The upper-case copy is checked and stored, so "es" becomes ES, while v keeps the typed
      // form for the message. The cast to unsigned char is needed because std::toupper is
      // undefined for most negative values.
      std::string upper = v;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (!Texts::ParseLanguageCode(upper)) {
        error = "--language needs one of EN ES FR PT RU DE IT ID, not \"" + v + "\"";
        return false;
      }
      L.language = upper;
    } else if (a == "--screenshot") {
      if (!value(a, L.options.screenshot)) return false;
      if (!L.options.screenshot.ends_with(".png")) {
        error = "--screenshot writes a PNG file: give a name ending in .png";
        return false;
      }
    } else {
      error = "unknown argument \"" + a + "\" (see --help)";
      return false;
    }
  }
  if (!L.options.screenshot.empty() && L.options.screenshotAt == 0) L.options.screenshotAt = 1.0;
  // Tested after the loop, so the order of the flags makes no difference.
  if (!L.replayFile.empty() && (!L.options.scriptFile.empty() || !L.scene.empty() || !L.recordFile.empty())) {
    error = "--replay plays the session its file holds: it takes no --script, --scene or --record";
    return false;
  }
  return true;
}

bool ReadCommandLine(const std::vector<std::string>& args, Launch& launch, int& exitCode) {
  std::string error, printed;
  bool exitNow = false;
  // exitCode is written only on the two paths that return false; on true the caller's value stays.
  if (!ParseCommandLine(args, launch, error, exitNow, printed)) {
    std::fprintf(stderr, "jollyport: %s\n", error.c_str());
    exitCode = 2;
    return false;
  }
  if (exitNow) {
    std::fputs(printed.c_str(), stdout);
    exitCode = 0;
    return false;
  }
  return true;
}

}  // namespace jp
