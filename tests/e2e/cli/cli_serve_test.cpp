// vemo-cli serve and its port: modules told by other means look for the service at 55357, so
// serve takes that port or fails, naming who holds it; --port 0 falls back, --port N demands N.
#include <QElapsedTimer>

#include "tests/e2e/cli/cli_run.h"
#include "tools/testkit/image_builder.h"

namespace {

class CliServeInTheLab : public CliInTheLab {
protected:
    void SetUp() override {
        CliInTheLab::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(MakeLab(1));
        testkit::ImageContents contents;
        contents.firmware = testkit::SampleFirmware(4000);
        m_image = m_lab->WorkDir() + "/image.bin";
        ASSERT_TRUE(testkit::WriteBytesToFile(m_image, testkit::ValidImage(contents).Build()));
    }
    void TearDown() override {
        m_holder.reset();
        CliInTheLab::TearDown();
    }

    // Another program on the port in the PC namespace, as long as the test runs.
    void HoldPort(const char* port) {
        const std::string said = m_lab->WorkDir() + "/holder.out";
        m_holder = std::make_unique<ChildProcess>(
            m_lab->LabCommand({"pc", UDP_PORT_HOLDER_PATH, port}), said);
        QElapsedTimer clock;
        clock.start();
        while (ReadWholeFile(said) != "held\n" && clock.elapsed() < 5000) {
            usleep(20 * 1000);
        }
        ASSERT_EQ(ReadWholeFile(said), "held\n");
    }

    std::string m_image;
    std::unique_ptr<ChildProcess> m_holder;
};

// The port of the first line "firmware service on UDP port N".
int ServicePort(const std::string& output) {
    static const std::string kStarted = "firmware service on UDP port ";
    if (!output.starts_with(kStarted)) {
        return -1;
    }
    return std::atoi(output.c_str() + kStarted.size());
}

TEST_F(CliServeInTheLab, TheServicesPortHeldIsExitFiveNamingTheHolderAndPortZeroFallsBack) {
    HoldPort("55357");
    const CliRun held = RunCli({"serve", "--image", m_image, "--seconds", "1"});
    EXPECT_EQ(held.status, 5);
    EXPECT_EQ(held.err, "vemo-cli serve: UDP port 55357 is held by udp_port_holder (pid " +
                            std::to_string(m_holder->Pid()) +
                            "); stop it, or give --port 0 to take any free port\n");
    EXPECT_EQ(held.out, "");

    const CliRun fallBack = RunCli({"serve", "--image", m_image, "--port", "0", "--seconds", "1"});
    EXPECT_EQ(fallBack.status, 0) << fallBack.err;
    EXPECT_GT(ServicePort(fallBack.out), 0) << fallBack.out;
    EXPECT_NE(ServicePort(fallBack.out), 55357);

    const CliRun demanded =
        RunCli({"serve", "--image", m_image, "--port", "55400", "--seconds", "1"});
    EXPECT_EQ(demanded.status, 0) << demanded.err;
    EXPECT_EQ(ServicePort(demanded.out), 55400) << demanded.out;
}

TEST_F(CliServeInTheLab, ServeStoppedByASignalIsExitOneTwentyEightPlusIt) {
    StartCli({"serve", "--image", m_image});
    QElapsedTimer clock;
    clock.start();
    while (ServicePort(CliOutputSoFar()) != 55357 && clock.elapsed() < 10000) {
        usleep(20 * 1000);
    }
    ASSERT_EQ(ServicePort(CliOutputSoFar()), 55357) << CliOutputSoFar();
    ASSERT_TRUE(StopCli());
    const CliRun run = FinishCli();
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
}

TEST_F(CliServeInTheLab, AnUnusableImageIsExitThreeAndABadPortExitTwo) {
    const std::string missing = m_lab->WorkDir() + "/missing.bin";
    const CliRun run = RunCli({"serve", "--image", missing, "--seconds", "1"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err,
              "vemo-cli serve: cannot open '" + missing + "': No such file or directory\n");
    const CliRun port = RunCli({"serve", "--image", m_image, "--port", "65536"});
    EXPECT_EQ(port.status, 2);
    EXPECT_EQ(port.err,
              "vemo-cli serve: --port takes a port number from 0 to 65535, not '65536'\n");
    const CliRun threads = RunCli({"serve", "--image", m_image, "--threads", "0"});
    EXPECT_EQ(threads.status, 2);
    EXPECT_EQ(threads.err, "vemo-cli serve: --threads takes a whole number from 1 to 64\n");
}

}  // namespace
