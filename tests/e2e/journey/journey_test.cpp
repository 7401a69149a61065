// A user's whole journey with the real programs and real input: the app registers an account, the
// demo desktop comes online as a second computer, and the app connects to it, shows its screen, plays
// its sound, types into it, changes the quality, disconnects and quits. Nothing that it started lives on.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <regex>
#include <set>

#include "base/folders.h"
#include "base/text.h"
#include "engine/audio/tone_probe.h"
#include "support/desktop/recording_window.h"
#include "support/desktop/sound_server.h"
#include "support/service/running_service.h"

// Last: its macros would rename what the others declare.
#include <X11/Xlib.h>

namespace quorvane::test {
namespace {

using namespace testing;

/// Only a failing run waits this long for the app's pages, on a loaded machine.
constexpr Micros kPageWait = 60s;
/// Where the pictures of the journey are kept, beside the test.
const std::filesystem::path kPictures = "journey-pictures";

/// The demo desktop's size, and a colour that it does not show by itself.
constexpr int kDemoWidth = 1280;
constexpr int kDemoHeight = 720;
constexpr uint32_t kCardColour = 0x30C060;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;

  [[nodiscard]] int grey() const { return (red + green + blue) / 3; }
  [[nodiscard]] bool near(uint32_t colour, int tolerance = 28) const {
    return std::abs(red - static_cast<int>(colour >> 16)) <= tolerance &&
           std::abs(green - static_cast<int>(colour >> 8 & 0xFF)) <= tolerance &&
           std::abs(blue - static_cast<int>(colour & 0xFF)) <= tolerance;
  }
};

std::string run(std::vector<std::string> arguments, Micros limit = kPatience) {
  ChildProcess program({.arguments = std::move(arguments)});
  const std::optional<int> status = program.wait(limit);
  if (status != 0) throw std::runtime_error(concat(program.output(), " (status ", status.value_or(-1), ")"));
  return program.output();
}

/// The X server that DISPLAY names, as the user sees it.
class Screenshot {
 public:
  explicit Screenshot(const std::string& keptAs = {}) {
    const TempFolder files;
    const auto raw = files.path() / "screen.rgb";
    run({"import", "-window", "root", "-depth", "8", "rgb:" + raw.string()});
    rgb_ = readFile(raw);
    if (!keptAs.empty())
      run({"convert", "-size", "1280x800", "-depth", "8", "rgb:" + raw.string(), kPictures / keptAs});
  }

  [[nodiscard]] Rgb at(int x, int y) const {
    const size_t index = 3 * (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x));
    if (index + 2 >= rgb_.size()) return {};
    const auto byte = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(rgb_[index + i])); };
    return {byte(0), byte(1), byte(2)};
  }

  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 800;

 private:
  std::string rgb_;
};

/// A window of one colour over the middle of another program's desktop, above what it paints.
class ColourCard {
 public:
  ColourCard(const std::string& displayName, uint32_t colour) : display_(XOpenDisplay(displayName.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot connect to " + displayName);
    XSetWindowAttributes attributes{.background_pixel = colour, .override_redirect = True};
    const Window card = XCreateWindow(display_, DefaultRootWindow(display_), kDemoWidth / 4, kDemoHeight / 4,
                                      kDemoWidth / 2, kDemoHeight / 2, 0, CopyFromParent, InputOutput,
                                      nullptr, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(display_, card);
    XSync(display_, False);
  }
  ColourCard(const ColourCard&) = delete;
  ColourCard& operator=(const ColourCard&) = delete;
  ~ColourCard() { XCloseDisplay(display_); }

 private:
  Display* display_;
};

/// Where the app's window is on its screen.
struct WindowPlace {
  std::string id;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

WindowPlace findAppWindow() {
  WindowPlace place;
  const std::string found =
      run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quorvane$"}, kPageWait);
  place.id = found.substr(0, found.find('\n'));
  const std::string geometry = run({"xdotool", "getwindowgeometry", "--shell", place.id});
  const auto number = [&](const char* name) {
    std::smatch value;
    std::regex_search(geometry, value, std::regex(concat("(^|\n)", name, "=([0-9]+)")));
    return std::stoi(value[2]);
  };
  place = {place.id, number("X"), number("Y"), number("WIDTH"), number("HEIGHT")};
  return place;
}

/// What a window manager sends when the user closes a window with its title bar's button.
void askToClose(const WindowPlace& window) {
  Display* display = XOpenDisplay(nullptr);
  const Window target = std::stoul(window.id);
  XEvent event{.xclient = {.type = ClientMessage,
                           .window = target,
                           .message_type = XInternAtom(display, "WM_PROTOCOLS", False),
                           .format = 32}};
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
}

/// The processes below `root`, from the process table.
std::set<pid_t> descendantsOf(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (!std::ranges::all_of(name, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    const std::string stat = readFile(entry.path() / "stat");
    // The parent follows the state, after the name's closing parenthesis.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream rest(stat.substr(end + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (state != 'Z') children.emplace(parent, std::stoi(name));
  }
  std::set<pid_t> found;
  std::vector<pid_t> next = {root};
  while (!next.empty()) {
    const pid_t pid = next.back();
    next.pop_back();
    for (auto [child, end] = children.equal_range(pid); child != end; ++child) {
      if (found.insert(child->second).second) next.push_back(child->second);
    }
  }
  return found;
}

bool isRunning(pid_t pid) {
  // A process that ended under this one, its parent by adoption, is gone once it is reaped.
  waitpid(pid, nullptr, WNOHANG);
  const std::string stat = readFile(concat("/proc/", pid, "/stat"));
  const size_t end = stat.rfind(')');
  return end != std::string::npos && stat.at(end + 2) != 'Z';
}

/// The account service; the app's own screen and speakers; the demo desktop as the second computer.
class Journey : public Test {
 protected:
  Journey() {
    // The processes that the app and the demo leave behind come to this one.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::filesystem::create_directories(kPictures);
    for (const char* folder : {"config", "data", "cache", "runtime"}) {
      std::filesystem::create_directory(home_.path() / folder);
    }
    std::filesystem::permissions(home_.path() / "runtime", std::filesystem::perms::owner_all);
  }
  ~Journey() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

  void TearDown() override {
    if (!HasFailure()) return;
    (void)Screenshot("failure.png");
    if (app_) std::cout << "The app:\n" << app_->output() << '\n';
    if (demo_) std::cout << "The demo desktop:\n" << demo_->output() << '\n';
  }

  /// Starts the demo desktop and waits until it is online.
  void startDemoDesktop() {
    demo_.emplace(
        Command{.arguments = {programFolder() / "quorvane-demo-desktop", "--tone"},
                .environment = {{"QUORVANE_SERVICE_URL", service_.url()}, {"TMPDIR", demoFiles_.path()}}});
    ASSERT_TRUE(demo_->waitForOutput("Password: ", kPageWait)) << demo_->output();
    const std::string output = demo_->output();
    const auto field = [&](const char* pattern) {
      std::smatch value;
      return std::regex_search(output, value, std::regex(pattern)) ? value[1].str() : "";
    };
    demoDisplay_ = field("display (:[0-9]+)");
    deviceCode_ = field("Device code: ([0-9]+)");
    password_ = field("Password: ([0-9]+)");
  }

  /// Opens the app as on a fresh computer: with folders of its own, it hands over to no other.
  void startApp() {
    const auto& home = home_.path();
    app_.emplace(Command{.arguments = {builtProgram("Quorvane")},
                         .environment = {{"QUORVANE_SERVICE_URL", service_.url()},
                                         {"XDG_CONFIG_HOME", home / "config"},
                                         {"XDG_DATA_HOME", home / "data"},
                                         {"XDG_CACHE_HOME", home / "cache"},
                                         {"XDG_RUNTIME_DIR", home / "runtime"},
                                         {"LIBGL_ALWAYS_SOFTWARE", "1"}}});
    window_ = findAppWindow();
  }

  /// A step of the headless live demo, on the app's window.
  void takeDemoStep(std::vector<std::string> step) {
    step.insert(step.begin(), QUORVANE_SCRIPTS "/live_demo.sh");
    ChildProcess script({.arguments = std::move(step)});
    ASSERT_EQ(script.wait(2 * kPageWait), 0) << script.output();
  }

  /// Polls the screen until the test holds, and keeps the picture that it held on.
  bool screenShows(const std::function<bool(const Screenshot&)>& test, const std::string& keptAs,
                   Micros limit = kPatience) {
    // The picture kept is the last one looked at, also when the test never held.
    const bool shown = eventually([&] { return test(Screenshot(keptAs)); }, limit);
    return shown;
  }

  /// A point of the app's window.
  [[nodiscard]] Rgb windowPixel(const Screenshot& shot, int x, int y) const {
    return shot.at(window_.x + x, window_.y + y);
  }

  void click(int x, int y) const {
    run({"xdotool", "mousemove", concat(window_.x + x), concat(window_.y + y), "click", "1"});
  }

  /// Where the HUD bar's fit switch begins and its "断开" ends.
  struct Hud {
    int fitSwitch = -1;
    int disconnect = -1;
    bool operator==(const Hud&) const = default;
  };

  /// Brings the hidden HUD bar back from the window's top edge, and waits until it stands still.
  [[nodiscard]] Hud revealHud() const {
    Hud hud;
    Hud before;
    const bool shown = eventually(
        [&] {
          run({"xdotool", "mousemove", concat(window_.x + window_.width / 2), concat(window_.y + 200)});
          run({"xdotool", "mousemove", concat(window_.x + window_.width / 2), concat(window_.y + 2)});
          const Screenshot shot;
          before = hud;
          hud = {};
          for (int x = 0; x < window_.width && hud.fitSwitch < 0; ++x) {
            if (windowPixel(shot, x, kHudTop).grey() > 200) hud.fitSwitch = x;
          }
          for (int x = window_.width - 1; x > 0 && hud.disconnect < 0; --x) {
            const Rgb pixel = windowPixel(shot, x, kHudTop);
            if (pixel.red > pixel.green + 25) hud.disconnect = x;
          }
          return hud.fitSwitch >= 0 && hud.disconnect > hud.fitSwitch && hud == before;
        },
        kPatience);
    return shown ? hud : Hud{};
  }

  /// Pixels spread over the session's picture, clear of the HUD bar and the corner card.
  [[nodiscard]] std::string pictureSamples(const Screenshot& shot) const {
    std::string samples;
    for (int y = 80; y < window_.height - 100; y += 6) {
      for (int x = 0; x < window_.width - 360; x += 6) {
        const Rgb pixel = windowPixel(shot, x, y);
        samples += concat(pixel.red, ",", pixel.green, ",", pixel.blue, ";");
      }
    }
    return samples;
  }

  /// The pids of the app's and the demo's processes, while they run.
  void noteTheirProcesses() {
    for (const pid_t parent : {app_->pid(), demo_->pid()}) {
      theirs_.insert(parent);
      theirs_.merge(descendantsOf(parent));
    }
  }

  /// The demo desktop's host agent's log.
  [[nodiscard]] std::string hostLog() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demoFiles_.path())) {
      if (entry.path().filename() == "quorvane-host.log") return readFile(entry.path());
    }
    return {};
  }

  /// The HUD bar's top row, below the window's top edge; its "断开" is at the right end.
  static constexpr int kHudTop = 24;
  /// The quality button's middle, right of the fit switch's left edge.
  static constexpr int kQualityFromFitSwitch = 162;
  /// The control drawer's frame rate buttons, from the window's right edge, and its close button.
  static constexpr int kRatesRow = 311;
  static constexpr int k30Hz = 337;
  static constexpr int k60Hz = 252;
  static constexpr int kDrawerClose = 30;
  static constexpr int kDrawerCloseRow = 28;

  RunningService service_;
  Desktop screen_{Screenshot::kWidth, Screenshot::kHeight};
  SoundServer speakers_;
  engine::Recorder recorder_;
  const std::set<pid_t> before_ = descendantsOf(getpid());
  TempFolder home_;
  TempFolder demoFiles_;
  std::optional<ChildProcess> demo_;
  std::optional<ChildProcess> app_;
  WindowPlace window_;
  std::string demoDisplay_;
  std::string deviceCode_;
  std::string password_;
  std::set<pid_t> theirs_;
};

TEST_F(Journey, RegistersConnectsSeesHearsTypesChangesQualityAndLeavesNothingRunning) {
  startApp();
  ASSERT_NO_FATAL_FAILURE(takeDemoStep({"register", kPictures}));
  (void)Screenshot("1-registered.png");

  ASSERT_NO_FATAL_FAILURE(startDemoDesktop());
  ASSERT_NO_FATAL_FAILURE(takeDemoStep({"connect", kPictures, deviceCode_, password_}));
  noteTheirProcesses();

  // The screen: the card painted in the middle of the demo desktop, in the middle of the picture.
  {
    const ColourCard card(demoDisplay_, kCardColour);
    EXPECT_TRUE(screenShows(
        [&](const Screenshot& shot) {
          const int x = window_.width / 2;
          const int y = window_.height / 2;
          // Around the middle, where the remote pointer is drawn.
          return windowPixel(shot, x - 150, y - 100).near(kCardColour) &&
                 windowPixel(shot, x + 150, y - 100).near(kCardColour) &&
                 windowPixel(shot, x - 150, y + 100).near(kCardColour) &&
                 windowPixel(shot, x + 150, y + 100).near(kCardColour);
        },
        "2-screen.png"));
  }
  const std::string before = pictureSamples(Screenshot());
  EXPECT_TRUE(eventually([&] { return pictureSamples(Screenshot()) != before; }))
      << "the picture stands still";

  // The sound: the demo desktop's tone, from the app's speakers.
  ASSERT_TRUE(recorder_.hearsTone());
  EXPECT_NEAR(engine::frequency(recorder_.next(engine::kRate / 2)), SoundServer::kToneHz, 10);

  // The keys, typed into the picture, reach the window that has the demo desktop's focus.
  {
    RecordingWindow typing(demoDisplay_);
    click(window_.width / 2, window_.height / 2);
    run({"xdotool", "type", "--delay", "60", "journey"});
    EXPECT_TRUE(eventually([&] { return typing.typedText() == "journey"; })) << typing.typedText();
  }

  // The quality: the HUD's quality button opens the control drawer, whose 30Hz the host agent follows.
  const Hud hud = revealHud();
  ASSERT_GE(hud.fitSwitch, 0);
  click(hud.fitSwitch + kQualityFromFitSwitch, kHudTop + 7);
  ASSERT_TRUE(screenShows(
      [&](const Screenshot& shot) {
        return windowPixel(shot, window_.width - k60Hz, kRatesRow).grey() > 200 &&
               windowPixel(shot, window_.width - k30Hz, kRatesRow).grey() < 100;
      },
      "3-drawer.png"));
  click(window_.width - k30Hz, kRatesRow);
  EXPECT_TRUE(eventually(
      [&] { return hostLog().find(concat(kDemoWidth, "x", kDemoHeight, "@30Hz")) != std::string::npos; },
      kPageWait))
      << hostLog();
  EXPECT_TRUE(screenShows(
      [&](const Screenshot& shot) {
        return windowPixel(shot, window_.width - k30Hz, kRatesRow).grey() > 200;
      },
      "4-quality-changed.png"));
  click(window_.width - kDrawerClose, kDrawerCloseRow);
  noteTheirProcesses();

  // Disconnecting from the HUD goes back to the shell, whose light background shows again.
  // A click that comes as the bar slides in can miss it: then the bar is brought back and clicked again.
  EXPECT_TRUE(eventually(
      [&] {
        const int disconnect = revealHud().disconnect;
        if (disconnect >= 0) click(disconnect - 16, kHudTop + 7);
        return screenShows([&](const Screenshot& shot) { return windowPixel(shot, 600, 520).grey() > 200; },
                           "5-disconnected.png", 5s);
      },
      kPageWait));

  // Quitting: closing the window asks what to do, and "退出程序" ends the app with its host agent.
  askToClose(window_);
  const int middleX = window_.width / 2;
  const int middleY = window_.height / 2;
  ASSERT_TRUE(screenShows(
      [&](const Screenshot& shot) { return windowPixel(shot, middleX + 93, middleY + 50).grey() < 60; },
      "6-closing.png"));
  click(middleX + 127, middleY + 50);
  EXPECT_EQ(app_->wait(kPageWait), 0);
  demo_->signal(SIGTERM);
  EXPECT_EQ(demo_->wait(kPageWait), 0);

  // Nothing that the app or the demo started lives on, by pid or anywhere under this test. They were
  // the app with its host agent, and the demo with its X server, sound server and host agent.
  EXPECT_GE(theirs_.size(), 5U);
  std::set<pid_t> left;
  EXPECT_TRUE(eventually([&] {
    left.clear();
    std::ranges::copy_if(theirs_, std::inserter(left, left.end()), isRunning);
    for (const pid_t pid : descendantsOf(getpid())) {
      if (!before_.contains(pid)) left.insert(pid);
    }
    return left.empty();
  })) << PrintToString(left);
  for (const pid_t pid : left) kill(pid, SIGKILL);
}

}  // namespace
}  // namespace quorvane::test
