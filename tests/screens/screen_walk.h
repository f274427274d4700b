#pragma once
// A walk through every screen a player can meet: each shipped scene of the build table, opened on a fresh
// save in one language, with its panels opened one after another (tutorial, play, pause, end-of-game
// screen with and without the rating invitation, out-of-lives panel, the menu's panels, the countdown
// before a rewarded advert, the claw lobby, shelf and verdicts). The fit check and the contact sheet of
// screenshots (screen_sheet) share it.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/run_options.h"
#include "text/texts.h"

namespace jp::test {

// Called at each screen once its panel has settled; scene is the build-table name.
using ScreenVisitor = std::function<void(Engine& engine, const std::string& scene, const std::string& screen)>;

// The build-table names the walk visits, in build order, and the scene files outside the table.
std::vector<std::string> WalkedScenes();

// Walks one scene in one language (saved as the player's choice) on a fresh in-memory save. options:
// headless, and a screenshot file to have GL draw offscreen. False with a message when the scene does not
// load or a control the walk presses is missing.
bool WalkScene(const std::string& scene, Texts::LanguageCode language, const RunOptions& options,
               const ScreenVisitor& visit, std::string& error);

// What a player would see wrong on the screen shown now, one line each naming scene, language, label path
// and text: a label whose text does not fit its rectangle at its smallest size, or two interactive
// controls that overlap where both can be seen.
std::vector<std::string> FitProblems(Engine& engine, const std::string& scene, const std::string& screen,
                                     Texts::LanguageCode language);

}  // namespace jp::test
