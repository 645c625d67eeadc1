#pragma once

#include <QString>
#include <cstdint>

// The platform's standard font object, as far as the font dialog uses it.
// Size is held as a fixed-point number of points with four decimals; Bold
// and Weight are one state: setting Bold sets the weight, and a weight of
// 600 or more reads as bold.
class StdFont {
public:
    QString Name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    double Size() const { return static_cast<double>(size_) / 10000.0; }
    // Raises error 380 for a negative size, 6 for one the fixed point cannot hold.
    void setSize(double points);

    bool Bold() const { return weight_ >= 600; }
    void setBold(bool bold) { weight_ = bold ? 700 : 400; }
    bool Italic() const { return italic_; }
    void setItalic(bool italic) { italic_ = italic; }
    bool Underline() const { return underline_; }
    void setUnderline(bool underline) { underline_ = underline; }
    bool Strikethrough() const { return strikethrough_; }
    void setStrikethrough(bool strikethrough) { strikethrough_ = strikethrough; }
    std::int16_t Weight() const { return weight_; }
    void setWeight(std::int16_t weight) { weight_ = weight; }

private:
    QString name_ = QStringLiteral("MS Sans Serif");
    std::int64_t size_ = 82500;  // ten-thousandths of a point
    std::int16_t weight_ = 400;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethrough_ = false;
};
