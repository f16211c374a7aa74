#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelTest {

// What someone else can leave where one of our files belongs. Each replaces whatever is at path.
enum class Planted {
    linkToDevZero, // a link to an endless device
    pipe, // a FIFO nobody writes to: opening it for reading would wait forever
    sparseFile, // a file of the given size whose start is given and the rest holes, costing no disk
};

inline void plant(const QString &path, Planted kind, qint64 size = 0, const QByteArray &start = {})
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    bool made = false;
    switch (kind) {
    case Planted::linkToDevZero:
        made = ::symlink("/dev/zero", name.constData()) == 0;
        break;
    case Planted::pipe:
        made = ::mkfifo(name.constData(), 0600) == 0;
        break;
    case Planted::sparseFile: {
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        made = descriptor >= 0 && ::write(descriptor, start.constData(), size_t(start.size())) == start.size()
            && ::ftruncate(descriptor, off_t(size)) == 0;
        if (descriptor >= 0)
            ::close(descriptor);
        break;
    }
    }
    if (!made)
        throw std::runtime_error("cannot plant " + path.toStdString());
}

// How far this process's resident memory peaks above where it stood when this was made. The peak is
// reset through /proc/self/clear_refs; where the system refuses that, nothing can be measured.
class PeakMemoryGrowth {
public:
    PeakMemoryGrowth()
    {
        const int reset = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
        m_measurable = reset >= 0 && ::write(reset, "5", 1) == 1;
        if (reset >= 0)
            ::close(reset);
        m_before = kibibytes("VmRSS:");
        m_measurable = m_measurable && m_before >= 0;
    }

    bool measurable() const { return m_measurable; }
    qint64 bytes() const { return (kibibytes("VmHWM:") - m_before) * 1024; }

private:
    static qint64 kibibytes(const std::string &field)
    {
        // Read as a stream: files in /proc report no size.
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field, 0) == 0)
                return std::stoll(line.substr(field.size()));
        }
        return -1;
    }

    bool m_measurable = false;
    qint64 m_before = -1;
};

} // namespace QuorvelTest
