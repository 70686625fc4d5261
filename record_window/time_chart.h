// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The chart of the record window: drill times by date as a line with dots, the first-try score as
// pale bars behind it, the best time marked with a star.

#include "records/chart_data.h"

#include <QWidget>

class TimeChart : public QWidget {
    Q_OBJECT
public:
    explicit TimeChart(QWidget *parent = nullptr);

    void setData(const records::ChartData &data);
    const records::ChartData &data() const { return m_data; }

    QSize sizeHint() const override { return {360, 180}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    records::ChartData m_data;
};
