#pragma once
// The codecs move rows in bulk straight into and out of buffers of their own
// kind, beside a per-sample path through the buffer's scan that serves every
// other buffer. Both give the same bytes; tests turn the bulk paths off to
// check that against the per-sample one.

namespace imaging {

bool FastPathsEnabled();
void SetFastPathsEnabled(bool enabled);

}  // namespace imaging
