#pragma once

#include "plant/Outcome.h"
#include "ui/Messages.h"

// How a window answers an action's outcome: a refusal goes into the error box ("Ошибка") and
// the window stays where it was. True when the action is done.
inline bool shown(const Outcome& outcome) {
    if (!outcome) Messages::error(outcome.refusal());
    return outcome.isDone();
}
