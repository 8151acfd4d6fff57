// Which of OpenCV's backends a video writer may use, and why: some write frames of some sizes
// past their buffers. Captures open through the frame's video_backends.h, which leaves GStreamer
// out of both.
#pragma once

#include <opencv2/videoio.hpp>
#include <string>

namespace ocuvex::writer_backends {

// Opens `writer` for a video file (or image sequence pattern) of frames of the given size,
// through the first of the backends that may write such frames which opens it.
bool openWriter(cv::VideoWriter& writer, const std::string& path, int fourcc,
                double framesPerSecond, int width, int height, bool colour);

}  // namespace ocuvex::writer_backends
