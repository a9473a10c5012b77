// A word to a desktop's user, who sees no standard error: a notification through notify-send
// where it is installed.
#pragma once

#include <string>

// Shows the notification (summary and body) through notify-send, without waiting for it;
// does nothing where notify-send is not on the PATH.
void NotifyDesktop(const std::string& summary, const std::string& body);
