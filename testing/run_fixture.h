// run_fixture.h: what the build run's tests share: drives mapped to
// temporary trees, a manual clock, the module's dialogs plus a stand-in for
// the drive selection dialog, and a whole build run in-process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win16.h"
#include "testing/program_run.h"

namespace build_test {

// Drive C: is `root` (under temp), the catalog directory is drive Y:
// (`catalog_dir`, not walked unless chosen). Resets USER, DOS and the run
// state; the clock is manual.
class RunFixture {
 public:
  RunFixture();
  ~RunFixture();

  const std::string& root() const { return root_; }
  const std::string& catalog_dir() const { return catalog_dir_; }
  std::string host(const std::string& relative) const {
    return root_ + "/" + relative;
  }
  // Maps another drive letter to a fresh directory under temp.
  std::string map_drive(char letter, const std::string& name);
  // Makes drive_count and the flags agree with the mapped drives; chooses
  // exactly `letters` ("C", "CDE").
  void choose(const std::string& letters);

  std::string catalog() const;
  std::string temp_catalog() const;
  bool catalog_exists() const;
  bool temp_catalog_exists() const;
  void set_catalog(const std::string& content) const;

  // The stand-in drive dialog's part in a build, as hooks: after the
  // progress dialog was created (`on_created`), and on WM_BUILDDONE before
  // it destroys the progress dialog (`on_done`).
  std::function<void(HWND progress)> on_created;
  std::function<void(HWND progress)> on_done;

  // Runs one build like the drive dialog's Ok: begin_run, the progress
  // dialog, its run, WM_BUILDDONE. Returns false when begin_run failed.
  bool run_build();
  bool build_done() const { return build_done_; }
  // abort_requested as the stand-in saw it on WM_BUILDDONE.
  bool reported_aborted() const { return reported_aborted_; }
  // The finish count as the stand-in computed it.
  std::uint32_t finish_count() const { return finish_count_; }

  whole_program::TempDir temp;

 private:
  static BOOL stand_in_proc(HWND dialog, UINT message, WPARAM wparam,
                            LPARAM lparam);
  std::string root_;
  std::string catalog_dir_;
  bool build_done_ = false;
  bool reported_aborted_ = false;
  std::uint32_t finish_count_ = 0;
};

// Text of control `id` of `dialog`.
std::string field(HWND dialog, int id);
// CR LF joined lines, each with its line end.
std::string crlf_lines(const std::vector<std::string>& lines);

}  // namespace build_test
