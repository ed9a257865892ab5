#pragma once
// CPU time of each rendered frame of a run, summed up as one line:
// "frames: N  frame ms median X  p99 Y  max Z".
#include <string>
#include <vector>

namespace platform {

class FrameTimes {
  public:
    // CPU seconds this thread has used so far.
    static double threadCpuSeconds();

    void add(double seconds) { times_.push_back(seconds); }
    size_t count() const { return times_.size(); }
    std::string summary() const;

  private:
    std::vector<double> times_;
};

}  // namespace platform
