#pragma once

#include <QtGlobal>

// How much an archive may unpack to, so that a small archive declaring (or delivering) a huge
// content is refused before anything is written.
namespace archive {

// The result code of such an archive (beside the codes of ZipArchive.h).
inline constexpr int TooLarge = 101;

// The most that an archive of `archiveSize` bytes may unpack to: a multiple of its size within a
// floor and a ceiling.
qint64 maxUnpackedSize(qint64 archiveSize);

} // namespace archive
