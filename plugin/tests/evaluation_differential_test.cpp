// acGetAC, and the sides that explanations and checks show, against every
// rule's own test, on random rule sets and images that aim at the places where
// rounding decides: tolerances that put a bound exactly
// on an image's ratio or one step beside it, infinite and NaN values, zero and
// extreme terms, operator codes out of range. Between two evaluations the list
// is edited in every way it can be, so bounds that fell behind a change show.
//
// QUENLOW_DIFFERENTIAL_ROUNDS sets the number of rounds (default 20); each
// round compares 2 x 1000 rules x 64 images.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/condition_list.h"
#include "plugin/picture_info.h"
#include "plugin/quenlow.h"
#include "plugin/ratio_bounds.h"

namespace {

constexpr int kRules = 1000;
constexpr int kImages = 64;

struct Image {
    std::int32_t width;
    std::int32_t height;
};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : _random(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

    std::int32_t Term() {
        static const std::int32_t kCommon[] = {1, 2, 3, 4, 5, 9, 10, 16, 21, 768, 1080, 1366, 1440, 1920};
        switch (Below(6)) {
        case 0: return kCommon[Below(sizeof kCommon / sizeof *kCommon)];
        case 1: return std::uniform_int_distribution<std::int32_t>(INT_MIN, INT_MAX)(_random);
        case 2: {
            static const std::int32_t kExtreme[] = {0, -1, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
            return kExtreme[Below(6)];
        }
        case 3: return std::uniform_int_distribution<std::int32_t>(1, 5000)(_random);
        default: return std::uniform_int_distribution<std::int32_t>(-3, 20)(_random);
        }
    }

    Image NewImage() { return {Term(), Term()}; }

    // value times scale where that fits, else value.
    static std::int32_t Scaled(std::int32_t value, int scale) {
        const std::int64_t scaled = static_cast<std::int64_t>(value) * scale;
        return scaled >= INT_MIN && scaled <= INT_MAX ? static_cast<std::int32_t>(scaled) : value;
    }

    std::int32_t Code(int usual) {
        if (Below(10) == 0) return std::uniform_int_distribution<std::int32_t>(INT_MIN, INT_MAX)(_random);
        return Below(usual + 2) - 1;  // -1 ... usual
    }

    // A tolerance, often the one that puts `term` plus or minus it exactly on
    // an image's ratio, or one step either side of that.
    double Tolerance(double term, double ratio) {
        const double inf = std::numeric_limits<double>::infinity();
        switch (Below(8)) {
        case 0: {
            static const double kFixed[] = {0.0, 0.01, -0.01, 1.0 / 6, 0.5, -0.0};
            return kFixed[Below(6)];
        }
        case 1: {
            const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf,
                                       std::numeric_limits<double>::denorm_min(), 1e300};
            return kSpecial[Below(5)];
        }
        case 2: return std::uniform_real_distribution<double>(-1.0, 1.0)(_random);
        default: {
            const double exact = Below(2) ? ratio - term : term - ratio;
            switch (Below(3)) {
            case 0: return std::nextafter(exact, inf);
            case 1: return std::nextafter(exact, -inf);
            default: return exact;
            }
        }
        }
    }

    Condition Rule(const std::vector<Image>& images, int serial) {
        const Image aim = images[Below(kImages)];
        const double ratio = static_cast<double>(aim.width) / static_cast<double>(aim.height);
        Condition c;
        c._bEnable = Below(10) != 0;
        c._attName = std::to_string(serial);
        c._catName = Below(4) ? "Shape" : "";
        c._type = Below(5) == 0 ? Code(1) : Below(2);
        // Terms that give exactly the ratio aimed at, or any other.
        const bool same = Below(3) == 0;
        const int scale = 1 + Below(3);
        c._aw = same ? Scaled(aim.width, scale) : Term();
        c._ah = same ? Scaled(aim.height, scale) : Term();
        c._bw1 = Below(2) ? c._aw : Term();
        c._bh1 = Below(2) ? c._ah : Term();
        c._bw2 = Below(2) ? c._aw : Term();
        c._bh2 = Below(2) ? c._ah : Term();
        c._cmbA = Code(4);
        c._cmbB1 = Code(2);
        c._cmbB2 = Code(2);
        double term = static_cast<double>(c._aw) / static_cast<double>(c._ah);
        if (c._type != 0)
            term = Below(2) ? static_cast<double>(c._bw1) / c._bh1 : static_cast<double>(c._bw2) / c._bh2;
        c._hint = Tolerance(term, ratio);
        return c;
    }

private:
    std::mt19937_64 _random;
};

std::string Describe(const Condition& c) {
    std::ostringstream out;
    out.precision(17);
    out << "rule " << c._attName.c_str() << " enabled " << c._bEnable << " type " << c._type << " A " << c._aw
        << ":" << c._ah << " op " << c._cmbA << " B " << c._bw1 << ":" << c._bh1 << " op " << c._cmbB1 << "/"
        << c._cmbB2 << " " << c._bw2 << ":" << c._bh2 << " hint " << c._hint;
    return out.str();
}

// Names of the matching rules, as each rule's own test finds them.
std::vector<std::string> Expected(const ConditionList& list, const Image& image) {
    std::vector<std::string> names;
    for (const Condition& rule : list)
        if (rule._bEnable && rule.Matches(image.width, image.height)) names.emplace_back(rule._attName.c_str());
    return names;
}

// Names of the matching rules, as the entry finds them.
std::vector<std::string> Evaluated(const ConditionList& list, const Image& image) {
    PictureInfo picture{};
    picture.state = kPictureSizeValid;
    picture.width = image.width;
    picture.height = image.height;
    AttributeResult* result = acGetAC(&picture, &list);
    std::vector<std::string> names;
    if (!result) return names;
    for (std::int32_t i = 0; i < acGetAttNum(result); ++i) names.emplace_back(acGetAttName(result, i));
    acReleaseAC(result);
    return names;
}

// The first rule on which the two answers part, for the failure message.
std::string FirstDifference(const ConditionList& list, const Image& image) {
    const std::vector<std::string> evaluated = Evaluated(list, image);
    for (const Condition& rule : list) {
        const bool expected = rule._bEnable && rule.Matches(image.width, image.height);
        bool found = false;
        for (const std::string& name : evaluated) found = found || name == rule._attName.c_str();
        if (expected != found)
            return Describe(rule) + (expected ? ": matches, not evaluated so" : ": evaluated as matching");
    }
    return "same rules, different order";
}

// Every rule's sides, enabled or not, pass exactly the images its test passes.
void CompareSides(const ConditionList& list, const std::vector<Image>& images, std::uint64_t seed) {
    for (const Condition& rule : list) {
        const RuleSides sides = RuleSides::Of(rule);
        for (const Image& image : images) {
            if (sides.Passes(ImageRatio(image.width, image.height)) != rule.Matches(image.width, image.height)) {
                ADD_FAILURE() << "seed " << seed << ", image " << image.width << "x" << image.height << ": "
                              << Describe(rule) << ": its sides and its test disagree";
                return;
            }
        }
    }
}

void Compare(const ConditionList& list, const std::vector<Image>& images, std::uint64_t seed, const char* when) {
    for (const Image& image : images) {
        if (Expected(list, image) != Evaluated(list, image)) {
            ADD_FAILURE() << "seed " << seed << ", " << when << ", image " << image.width << "x" << image.height
                          << ": " << FirstDifference(list, image);
            return;
        }
    }
}

// Every kind of change the list allows, at random places.
void Edit(ConditionList& list, Generator& random, const std::vector<Image>& images, int& serial) {
    for (int step = 0; step < 100; ++step) {
        const std::size_t at = static_cast<std::size_t>(random.Below(static_cast<int>(list.Size())));
        switch (random.Below(4)) {
        case 0: list.Replace(at, random.Rule(images, serial++)); break;
        case 1: list.SetEnable(at, random.Below(2) != 0); break;
        case 2: list.Erase(at); break;
        default: list.Append(random.Rule(images, serial++)); break;
        }
    }
}

int Rounds() {
    const char* text = std::getenv("QUENLOW_DIFFERENTIAL_ROUNDS");
    return text ? std::atoi(text) : 20;
}

TEST(EvaluationDifferential, AgreesWithEveryRulesOwnTest) {
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        const std::uint64_t seed = 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(round + 1);
        Generator random(seed);
        std::vector<Image> images;
        for (int i = 0; i < kImages; ++i) images.push_back(random.NewImage());
        images[0] = {0, 0};  // the NaN ratio

        int serial = 0;
        ConditionList list;
        for (int i = 0; i < kRules; ++i) list.Append(random.Rule(images, serial++));
        Compare(list, images, seed, "as built");
        CompareSides(list, images, seed);

        Edit(list, random, images, serial);
        const ConditionList copy = list;
        Compare(copy, images, seed, "edited and copied");
        if (HasFailure()) return;
    }
}

}  // namespace
