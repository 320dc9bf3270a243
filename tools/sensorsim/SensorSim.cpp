#include "tools/sensorsim/SensorSim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "positioning/PositioningLog.h"
#include "tools/mapdump/MapDump.h"

namespace sensorsim {

namespace {

constexpr double KPi = 3.14159265358979;
constexpr double KMetresPerE5 = 1.11195;  // metres per 1/100,000 degree of latitude
constexpr double KGravity = 9.81;
constexpr double KVoltsPerCount = 3.0 / 4096;
constexpr double KGyroScale = 95 * KPi / 180;  // rad per volt-second
constexpr double KSensorLag = 1.0;             // the sensors' clock runs this far behind
constexpr double KStart = 10;                  // the log's first second

enum : int32_t {
    EDataGps = 1,
    EDataKxp74 = 2,
    EDataAccel = 3,
    EDataIdgGyro = 5,
    EDataBaro = 6,
    EDataGyro = 7,
    EDataDistance = 9,
    EDataPps = 10
};

struct TRecord {
    double iTime;
    int32_t iOrder;
    int32_t iData;
    std::string iText;
};

double Wrap(double aRadians) {
    double a = std::fmod(aRadians, 2 * KPi);
    if (a > KPi) a -= 2 * KPi;
    if (a < -KPi) a += 2 * KPi;
    return a;
}

// Metres east and north from a to b.
void Metres(const TPoint& aA, const TPoint& aB, double& aEast, double& aNorth) {
    const double latitude = aA.y / 100000.0 * KPi / 180;
    aEast = (aB.x - aA.x) * KMetresPerE5 * std::cos(latitude);
    aNorth = (aB.y - aA.y) * KMetresPerE5;
}

std::string Three(double a, double b, double c) {
    char text[96];
    std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", a, b, c);
    return text;
}

std::string Two(double a, double b, int32_t aDecimals) {
    char text[96];
    if (aDecimals == 3) std::snprintf(text, sizeof text, "%.3f,%.3f", a, b);
    else std::snprintf(text, sizeof text, "%.4f,%.4f", a, b);
    return text;
}

// A sentence with its "$", checksum and nothing after.
std::string Sentence(const std::string& aBody) {
    uint8_t sum = 0;
    for (char c : aBody) sum ^= uint8_t(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", unsigned(sum));
    return "$" + aBody + tail;
}

} // namespace

int32_t Simulate(const std::string& aMapFolder, const TSimOptions& aOptions, TSimulation& aOut, std::string& aError) {
    tracegen::TDriveOptions drive = aOptions.iDrive;
    drive.iRateHz = 1.0;
    tracegen::TDrive made;
    const int32_t result = tracegen::MakeDrive(aMapFolder, drive, made, aError);
    if (result != 0) return result;
    aOut = TSimulation();
    aOut.iTruth = made.iTruth;
    const size_t n = made.iTruth.size();

    // Speed, heading and yaw rate of each second from the truth.
    std::vector<double> speed(n, 0), heading(n, 0);
    double last = 0;
    for (size_t k = 0; k + 1 < n; ++k) {
        double east = 0, north = 0;
        Metres(made.iTruth[k].iPoint, made.iTruth[k + 1].iPoint, east, north);
        speed[k] = std::hypot(east, north);
        if (speed[k] > 0.05) last = std::atan2(east, north);
        heading[k] = last;
    }
    if (n > 1) {
        speed[n - 1] = speed[n - 2];
        heading[n - 1] = heading[n - 2];
    }
    aOut.iHeadings = heading;

    std::mt19937 random(drive.iSeed * 7919 + 13);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<TRecord> records;
    // The NMEA of each epoch, in the order tracegen wrote it: an epoch
    // begins with its RMC.
    std::vector<std::vector<std::string>> epochs;
    std::istringstream nmea(made.iNmea);
    for (std::string line; std::getline(nmea, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.compare(0, 6, "$GPRMC") == 0 || epochs.empty()) epochs.emplace_back();
        epochs.back().push_back(line);
    }
    const double pressure = 101325 * std::pow(1 - aOptions.iAltitude / 44330, 1 / 0.19);
    double wheel = 0;
    int32_t counted = 0;
    // The route's corners are sharp, a car's turns are not: the yaw rate is
    // spread over five seconds. A corner taken in a tenth of a second is a
    // jump of the yaw rate no car makes (90 degrees a second from one
    // reading to the next at a right-angled corner) and trips the
    // gyroscopes' watch for a device moved in its holder, which resets the
    // fusion: the inertial units then lost their calibration at every sharp
    // corner and never dead-reckoned on three of seven Monaco routes.
    std::vector<double> smoothRate(n, 0);
    for (size_t k = 0; k < n; ++k) {
        double sum = 0;
        for (size_t j = k >= 2 ? k - 2 : 0; j <= k + 2 && j + 1 < n; ++j)
            sum += speed[j] > 0.05 ? Wrap(heading[j + 1] - heading[j]) : 0;
        smoothRate[k] = sum / 5;
    }
    for (size_t k = 0; k < n; ++k) {
        const double second = KStart + double(k);
        records.push_back({second, 0, EDataPps, ""});
        if (k < epochs.size()) {
            for (const std::string& sentence : epochs[k]) records.push_back({second + 0.05, 1, EDataGps, sentence});
            // The satellites in view, those of the fix strong, so that the
            // odometer's calibration trusts the epoch; weak in an outage.
            const bool valid = made.iTruth[k].iValid != 0;
            static const int32_t KPrns[8] = {1, 3, 6, 9, 12, 17, 22, 28};
            for (int32_t part = 0; part < 2; ++part) {
                std::string body = "GPGSV,2," + std::to_string(part + 1) + ",08";
                for (int32_t j = 0; j < 4; ++j) {
                    const int32_t n = part * 4 + j;
                    char satellite[32];
                    std::snprintf(satellite, sizeof satellite, ",%02d,%02d,%03d,%02d", int(KPrns[n]), int(20 + 7 * n),
                                  int(40 * n + 15), int(valid ? 38 + (n * 5 + int(k)) % 9 : 12));
                    body += satellite;
                }
                records.push_back({second + 0.05, 1, EDataGps, Sentence(body)});
            }
            // The receiver's status sentence, which the fusion reads to judge
            // a fix good: a small first value and a second one set while it
            // tracks.
            records.push_back({second + 0.05, 1, EDataGps, Sentence(valid ? "PGLOR,STA,0,0,0,0,0,2,1,0" : "PGLOR,STA,0,0,0,0,0,15,0,0")});
        }
        // The second after the epoch, as the sensors measure it.
        const size_t next = std::min(k + 1, n - 1);
        const double rate = smoothRate[k];
        const double acceleration = speed[next] - speed[k];
        for (int32_t i = 1; i <= 10; ++i) {
            const double t = second + i / 10.0 - 0.05;
            const double stamp = t - KSensorLag;
            const double v = speed[k] + acceleration * (i - 0.5) / 10;
            if (aOptions.iKind == ESensorKind::EOdometer) {
                // The wheel's ticks of the tenth of a second, the reverse
                // signal at its forward level; nothing while it is silent.
                wheel += v * 0.1 / aOptions.iMetresPerTick;
                const int32_t ticks = int32_t(wheel) - counted;
                counted += ticks;
                const double driven = second - KStart + i / 10.0;
                bool silent = false;
                for (const auto& gap : aOptions.iOdometerSilences) silent = silent || (driven >= gap.iFrom && driven < gap.iTo);
                char text[64];
                std::snprintf(text, sizeof text, "%d,1,%d,1", int(ticks), int(aOptions.iForwardLevel));
                if (!silent) records.push_back({t, 2, EDataDistance, text});
                continue;
            }
            const double shake = v > 0.05 ? aOptions.iVibrationCounts * gauss(random) : 0;
            const double x = 2048 + v * rate * 800 / KGravity + shake * 0.3;
            const double y = 2048 - acceleration * 820 / KGravity + shake;
            const double z = 2048 + 800 + shake * 0.5;
            const double yaw = (aOptions.iGyroZeroRate + rate / KGyroScale) / KVoltsPerCount +
                               aOptions.iGyroNoiseCounts * gauss(random);
            const double pitch = 341 + aOptions.iGyroNoiseCounts * gauss(random);
            if (aOptions.iKind == ESensorKind::EPreprocessor) {
                // This accelerometer lies in the horizontal plane: the vertical
                // first, then across and along the car, 1.65 V (2048 counts) at
                // rest and 14 m/s^2 a volt. The integer gyroscope reads 1.5 V
                // at rest and 250 degrees a second a volt, 3.3 V in 1024
                // counts, rising as the car turns left.
                constexpr double KCountsPerMs2 = 4096 / 3.3 / 14;
                const double across = 2048 + v * rate * KCountsPerMs2 + shake * 0.1;
                const double along = 2048 - acceleration * KCountsPerMs2 + shake * 0.1;
                records.push_back({stamp, 2, EDataKxp74, Three(2048 + 800 + shake * 0.1, across, along)});
                const double counts = (1.5 - rate * 180 / KPi / 250) * 1024 / 3.3 + aOptions.iGyroNoiseCounts * gauss(random);
                char text[64];
                std::snprintf(text, sizeof text, "%d,%d", int(std::lround(counts)), int(std::lround(pitch)));
                records.push_back({stamp + 0.02, 3, EDataIdgGyro, text});
                continue;
            }
            records.push_back({stamp, 2, EDataAccel, Three(x, y, z)});
            records.push_back({stamp + 0.02, 3, EDataGyro, Two(yaw, pitch, 4)});
            if (i == 4 || i == 9)
                records.push_back({stamp + 0.04, 4, EDataBaro,
                                   Two(pressure + 2 * gauss(random), aOptions.iTemperature, 3)});
        }
    }
    // The records in time order (the order given for one time): their
    // places are sorted rather than the records with their texts.
    std::vector<uint32_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::stable_sort(order.begin(), order.end(), [&records](uint32_t aA, uint32_t aB) {
        const TRecord& a = records[aA];
        const TRecord& b = records[aB];
        return a.iTime < b.iTime || (a.iTime == b.iTime && a.iOrder < b.iOrder);
    });

    std::string& log = aOut.iLog;
    const char* const values[8] = {"sensorsim", "1", "0", "0", "0", "0", "0", "1"};
    log += "HEADER:";
    for (int32_t i = 0; i < 8; ++i) log += std::string(i ? "," : "") + KDeviceHeaderNames[i] + "=" + values[i];
    log += "\r\n";
    const struct {
        int32_t iDriver;
        const char* iName;
        int32_t iData;
        int32_t iPeriod;
    } sensors[] = {{0, "PPS", EDataPps, 1000},     {1, "Standard GPS", EDataGps, 1000}, {3, "KXP94", EDataAccel, 100},
                   {6, "SCP1000", EDataBaro, 500}, {7, "EWTS98PA21", EDataGyro, 100},
                   {9, "Remote Distance", EDataDistance, 100}, {2, "KXP74", EDataKxp74, 100},
                   {5, "IDG-PX101", EDataIdgGyro, 100}};
    const uint32_t mask = aOptions.iKind == ESensorKind::EOdometer        ? 0x203u
                          : aOptions.iKind == ESensorKind::EPreprocessor ? 0x27u
                                                                          : 0xCBu;
    for (const auto& s : sensors) {
        if (!(mask & (1u << s.iDriver))) continue;
        char line[160];
        std::snprintf(line, sizeof line, "SENSOR:Driver Id=%03d,Driver Name=%s,Data Id=%03d,Data Period=%d\r\n",
                      s.iDriver, s.iName, s.iData, s.iPeriod);
        log += line;
    }
    log += "END:Start time 01/01/2026 10:00:00\r\n";
    for (const uint32_t at : order) {
        const TRecord& r = records[at];
        if (r.iTime <= 0) continue;
        char head[48];
        std::snprintf(head, sizeof head, "%.3f,%d", r.iTime, int(r.iData));
        log += head;
        if (!r.iText.empty()) {
            log += ',';
            log += r.iText;
        }
        log += "\r\n";
    }
    log += "Close log file. Date[01/01/2026] Time[10:00:00]. Thanks for using me ^_^\r\n";
    return 0;
}

int RunSensorsim(const std::vector<std::string>& aArgs, std::string& aOut, std::string& aErr) {
    static const char* const KUsage =
        "usage: sensorsim MAP --from X,Y --to X,Y [--speed KMH] [--noise M] [--outage FROM-TO]... [--seed N]\n"
        "                 [--zero-rate V] [--vibration COUNTS]\n"
        "                 [--odometer M-PER-TICK [--forward-level 0|1] [--odometer-silence FROM-TO]...]\n"
        "                 [--kxp74] [--stand AT+SECONDS]...\n"
        "  X,Y in degrees with a decimal point or in 1/100,000 degree\n"
        "writes a positioning log to the standard output: gyroscope, barometer and accelerometer (sensor\n"
        "mask 0xCB); with --odometer the vehicle's odometer instead (0x203); with --kxp74 the other\n"
        "accelerometer and the integer gyroscope (0x27), which learns its rest levels in a stand-still;\n"
        "--odometer and --kxp74 are two devices (one of them at most), --forward-level and\n"
        "--odometer-silence need --odometer\n";
    if (aArgs.empty()) {
        aErr = KUsage;
        return 1;
    }
    TSimOptions options;
    options.iDrive.iUseFinder = true;
    options.iDrive.iNoiseMetres = 2;
    bool from = false, to = false, odometer = false, kxp74 = false, forwardLevel = false;
    auto number = [](const std::string& aText, double& aOut) {
        char* end = nullptr;
        aOut = std::strtod(aText.c_str(), &end);
        return end && *end == 0 && !aText.empty() && std::isfinite(aOut);
    };
    // The map comes first: an option in its place is refused as any other.
    for (size_t i = aArgs[0].rfind('-', 0) == 0 ? 0 : 1; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        const bool more = i + 1 < aArgs.size();
        double v = 0;
        if (a == "--from" && more && ParsePoint(aArgs[i + 1], options.iDrive.iFrom)) from = true, ++i;
        else if (a == "--to" && more && ParsePoint(aArgs[i + 1], options.iDrive.iTo)) to = true, ++i;
        else if (a == "--speed" && more && number(aArgs[i + 1], v) && v > 0 && v < 300) options.iDrive.iSpeedKmh = int32_t(v), ++i;
        else if (a == "--noise" && more && number(aArgs[i + 1], v) && v >= 0 && v < 100) options.iDrive.iNoiseMetres = v, ++i;
        else if (a == "--seed" && more && number(aArgs[i + 1], v) && v >= 0) options.iDrive.iSeed = uint32_t(v), ++i;
        else if (a == "--zero-rate" && more && number(aArgs[i + 1], v) && v > 0 && v < 3) options.iGyroZeroRate = v, ++i;
        else if (a == "--vibration" && more && number(aArgs[i + 1], v) && v >= 0 && v < 500) options.iVibrationCounts = v, ++i;
        else if (a == "--odometer" && more && number(aArgs[i + 1], v) && v > 0.01 && v < 10) {
            options.iKind = ESensorKind::EOdometer;
            options.iMetresPerTick = v;
            odometer = true;
            ++i;
        } else if (a == "--forward-level" && more && (aArgs[i + 1] == "0" || aArgs[i + 1] == "1")) {
            options.iForwardLevel = aArgs[i + 1] == "1" ? 1 : 0;
            forwardLevel = true;
            ++i;
        } else if (a == "--kxp74") {
            options.iKind = ESensorKind::EPreprocessor;
            kxp74 = true;
        } else if (a == "--stand" && more) {
            double at = 0, seconds = 0;
            char rest = 0;
            if (std::sscanf(aArgs[i + 1].c_str(), "%lf+%lf%c", &at, &seconds, &rest) != 2 || !(at > 0) || !(seconds > 0)) {
                aErr = "sensorsim: a stand-still is AT+SECONDS, after the first second\n";
                return 1;
            }
            options.iDrive.iStands.push_back({at, seconds});
            ++i;
        } else if ((a == "--odometer-silence" || a == "--outage") && more) {
            double s = 0, e = 0;
            char rest = 0;
            if (std::sscanf(aArgs[i + 1].c_str(), "%lf-%lf%c", &s, &e, &rest) != 2 || !(e > s) || s < 0) {
                aErr = "sensorsim: " + a.substr(2) + " takes FROM-TO in seconds\n";
                return 1;
            }
            (a == "--outage" ? options.iDrive.iOutages : options.iOdometerSilences).push_back({s, e});
            ++i;
        } else {
            aErr = "sensorsim: " +
                   RefusedArgument(aArgs, i, {"--from", "--to", "--speed", "--noise", "--seed", "--zero-rate", "--vibration",
                                              "--odometer", "--forward-level", "--stand", "--odometer-silence", "--outage"}) +
                   "\n" + KUsage;
            return 1;
        }
    }
    if (!from || !to) {
        aErr = KUsage;
        return 1;
    }
    if (odometer && kxp74) {
        aErr = "sensorsim: --odometer and --kxp74 are two different devices: give one of them\n";
        return 1;
    }
    if (!odometer && (forwardLevel || !options.iOdometerSilences.empty())) {
        aErr = std::string("sensorsim: ") + (forwardLevel ? "--forward-level" : "--odometer-silence") +
               " is the odometer's: it needs --odometer\n";
        return 1;
    }
    TSimulation simulation;
    std::string error;
    const int32_t result = Simulate(aArgs[0], options, simulation, error);
    if (result != 0) {
        aErr = "sensorsim: " + error + "\n";
        return result == 1 ? 3 : 2;
    }
    aOut = simulation.iLog;
    return 0;
}

}  // namespace sensorsim
