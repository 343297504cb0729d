#pragma once
// Sizes of files as people read them: "Zero KB", "1 byte", "512 bytes", "12 KB", "1.5 MB", "2.25 GB".
// The size is given in the largest unit it reaches, kilobytes without decimals, megabytes with one and
// larger units with two, trailing zeros dropped, the number in the running language's format; a size
// that rounds up to the next unit is read in it (1,023.9 KB is 1 MB).
#include <QString>
#include <cstdint>

namespace rirazovar {

// How many of a unit make the next one: files on the desktop count in thousands, memory and the
// stored videos of a project in steps of 1024.
enum class ByteCountStyle { file, memory };

[[nodiscard]] QString byteCountText(std::int64_t bytes, ByteCountStyle style);

}  // namespace rirazovar
