#pragma once
// The short line about a photo's quality under the photo in focus: how sharp it is, whether the eyes are
// open, whether the face looks at the camera, whether the person smiles, and whether Photos rates it
// highly, as its manifest record says.
#include <QString>
#include <optional>

#include "engine/core/json.h"

namespace rirazovar {

// The parts, in the user's language, joined by " · "; none when the record was not judged ("judged" is
// not the Bool true) or says nothing of these. "blur" (a number): "Sharp" from 0.8, "A little soft" from
// 0.5, else "Blurred"; "eyes_open" (a Bool): "eyes open" or "eyes closed"; "frontal" true: "facing the
// camera"; "smile" true: "smiling"; "aesthetic" from 0.6: "one Photos rates highly". A member of another
// kind adds nothing.
[[nodiscard]] std::optional<QString> photoQualityNote(const JSON& record);

}  // namespace rirazovar
