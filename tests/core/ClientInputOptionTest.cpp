// The client program's --input option: a script is fed frame by frame and reported in the
// summary; a bad script stops the program before it starts, naming the line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/resources/TempDir.h"

namespace {

// Outcome of one program run. The status stays -1 if the process could not be started or did not
// exit normally; out holds standard output followed by standard error.
struct ClientRun {
    int status = -1;
    std::string out;
};

// The command goes through a shell and its paths are not quoted, so the temporary folder and args
// must not contain blanks or shell characters. popen reads standard output alone, which is why
// standard error goes to a file.
ClientRun RunClient(const TempDir& dir, const std::string& args) {
    const std::string cmd = std::string(GC_BIN_DIR) + "/game-client --fast --persistent " + dir / "data" +
                            " " + args + " 2>" + dir / "stderr.txt";
    ClientRun r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) r.out += buf;
        // pclose waits for the program to end, so stderr.txt is complete when it is read below.
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::ifstream e(dir / "stderr.txt");
    r.out += std::string((std::istreambuf_iterator<char>(e)), {});
    return r;
}

TEST(ClientInputOption, ScriptIsFedAndReported) {
    TempDir dir;
    {
        // The inner block closes the stream, which writes the script out before the program opens
        // it.
        std::ofstream f(dir / "input.txt");
        f << "# two taps and a key\n"
             "1 mouse move 640 360\n"
             "2 touch down 0 640 360\n"
             "3 touch down 0 10 10   # refused: finger 0 is still down\n"
             "4 touch up 0\n"
             "5 key down a\n"
             "6 key up a\n"
             "99 key down b          # after the last frame\n";
    }
    ClientRun r = RunClient(dir, "--frames 10 --input " + dir / "input.txt");
    EXPECT_EQ(r.status, 1) << r.out;  // ten fast frames end before the entry script runs
    // Ten frames reach the steps for frames 1 to 6 but not the one for frame 99. The refused step
    // still counts as fed, hence 6 of 7 with 1 refused.
    EXPECT_NE(r.out.find("input             6 of 7 steps fed from " + dir / "input.txt" + " (1 refused)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("finger 0 is already down"), std::string::npos) << r.out;
}

TEST(ClientInputOption, BadScriptStopsBeforeStart) {
    TempDir dir;
    {
        std::ofstream f(dir / "input.txt");
        f << "1 mouse move 1 2\n2 touch down 0 nan 5\n";
    }
    ClientRun r = RunClient(dir, "--frames 3 --input " + dir / "input.txt");
    // Status 2 marks a script that cannot be used, as opposed to 1 for a run that ended before the
    // entry script.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("line 2: x must be a finite number, got \"nan\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("game-client summary"), std::string::npos);
    r = RunClient(dir, "--frames 3 --input " + dir / "missing.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("cannot read"), std::string::npos) << r.out;
}

}  // namespace
