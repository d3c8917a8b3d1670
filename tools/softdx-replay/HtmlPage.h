// tools/softdx-replay/HtmlPage.h: the self-contained page that steps through a
// captured frame call by call in a browser.
#pragma once

#include <softdx/replay.h>

#include <string>

// Runs the replay from its start and writes the page; false with a reason.
bool WriteHtmlPage(softdx::Replay& replay, const std::string& capturePath, const std::string& out, std::string* error);
