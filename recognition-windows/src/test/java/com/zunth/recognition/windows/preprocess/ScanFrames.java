package com.zunth.recognition.windows.preprocess;

/**
 * Frames for the scan tests: 400 x 200 pixels on a 200 x 100 grid of 2-pixel cells (gridCells 200), black
 * unless painted. Even rows sample x = 2c + 1, odd rows x = 2c + 2; every row samples y = 2r + 1.
 */
final class ScanFrames {
    static final int WIDTH = 400;
    static final int HEIGHT = 200;
    /** Byte 0 high, bytes 1 and 2 low: the red of the ring and hand rules below. */
    static final int[] RED_RULE = {200, 255, 0, 80, 0, 80, -1, -1, -1, 0};

    private ScanFrames() {}

    static UpdateCall call(long handle) {
        UpdateCall call = new UpdateCall(handle, WIDTH, HEIGHT);
        call.gridCells = 200;
        call.confirmHits = 1;
        call.specialEnabled = false;  // regions then need no special cells
        return call;
    }

    static void fill(UpdateCall call, int left, int top, int right, int bottom, int r, int g, int b) {
        for (int y = Math.max(top, 0); y < Math.min(bottom, call.height); y++) {
            for (int x = Math.max(left, 0); x < Math.min(right, call.width); x++) {
                int i = y * call.stride + x * 4;
                call.pixels[i] = (byte) r;
                call.pixels[i + 1] = (byte) g;
                call.pixels[i + 2] = (byte) b;
                call.pixels[i + 3] = (byte) 255;
            }
        }
    }

    static void white(UpdateCall call, int left, int top, int right, int bottom) {
        fill(call, left, top, right, bottom, 255, 255, 255);
    }

    static void red(UpdateCall call, int left, int top, int right, int bottom) {
        fill(call, left, top, right, bottom, 230, 30, 30);
    }

    /** A red ring band of pixels whose distance from (cx, cy) lies within halfWidth of radius. */
    static void ring(UpdateCall call, double cx, double cy, double radius, double halfWidth) {
        for (int y = 0; y < call.height; y++) {
            for (int x = 0; x < call.width; x++) {
                if (Math.abs(Math.hypot(x - cx, y - cy) - radius) <= halfWidth) {
                    red(call, x, y, x + 1, y + 1);
                }
            }
        }
    }

    /** Pixel rectangle of the 400 x 200 frame as a normalised box. */
    static double[] box(int left, int top, int right, int bottom) {
        return new double[] {left / (double) WIDTH, top / (double) HEIGHT, (right - left) / (double) WIDTH,
                (bottom - top) / (double) HEIGHT};
    }

    static final double[] WHOLE = {0, 0, 1, 1};
}
