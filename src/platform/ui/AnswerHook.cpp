/*
 * Keeps one borrowed hook pointer; registering replaces it and never deletes it.
 */
#include "platform/ui/AnswerHook.h"

namespace platform::seams {

namespace {
AnswerHook* registeredHook = nullptr;
}

void registerAnswerHook(AnswerHook* hook) { registeredHook = hook; }

AnswerHook* answerHook() { return registeredHook; }

} // namespace platform::seams
