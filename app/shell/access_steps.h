#pragma once
// How the Photos access screen and the choice of a subject lead on: the application model takes their
// requests and decides the step.

namespace rirazovar {

class AccessView;
class PeopleView;
class StudioModel;

// "Next: who it’s for" shows the choice of a subject; "Open an Existing Project…" asks for a project
// folder; and when access turns granted while the user came from an open project to start a new artwork,
// the choice of a subject follows by itself, as long as the access screen is still the step. On a first
// start the screen waits for the button.
void followAccessView(AccessView& view, StudioModel& studio);

// "Next: the occasion" with a chosen subject: the maker's occasion step for it (the model's step observer
// prepares the maker and starts gathering the subject's photos).
void followPeopleView(PeopleView& view, StudioModel& studio);

}  // namespace rirazovar
