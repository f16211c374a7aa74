#pragma once

#include "model/ModelCodec.h"
#include "onboarding/OnboardingRecords.h"

#include <QByteArray>

namespace Quorvel {

// The draft file's JSON: keys are the field names, times in the nested records are seconds since
// 2001-01-01T00:00:00Z (milliseconds kept), identifiers upper-case. Decoding is as strict as the
// library's and names the failing field ("previewModes[0].tabs[2].role"); only specializationID
// and a custom service's customIconPath may be absent or null, and they are written only when
// present. Sets are written sorted and the mode-to-window map as a flat array alternating
// identifier and window id, so one draft always gives the same bytes.
inline constexpr CodecOptions draftCodecOptions { TimeEncoding::secondsSinceReferenceDate };

// The whole document, compact. Throws EncodingError for a time the codec cannot write.
QByteArray encodeOnboardingDraft(const OnboardingDraft &draft);
// Throws DecodingError; text that is not one JSON object fails at the empty path.
OnboardingDraft decodeOnboardingDraft(const QByteArray &json);

} // namespace Quorvel
