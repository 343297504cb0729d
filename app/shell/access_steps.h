#pragma once
// How the Photos access screen leads on: the application model takes its requests and decides the step.

namespace rirazovar {

class AccessView;
class StudioModel;

// "Next: who it’s for" shows the choice of a subject; "Open an Existing Project…" asks for a project
// folder; and when access turns granted while the user came from an open project to start a new artwork,
// the choice of a subject follows by itself, as long as the access screen is still the step. On a first
// start the screen waits for the button.
void followAccessView(AccessView& view, StudioModel& studio);

}  // namespace rirazovar
