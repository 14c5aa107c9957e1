package com.zunth.recognition.core.preprocess;

/** Host-side result class (test fixture): a pixel rectangle, right and bottom exclusive. */
public final class PackedGeometryBox {
    public final int left;
    public final int top;
    public final int right;
    public final int bottom;

    public PackedGeometryBox(int left, int top, int right, int bottom) {
        this.left = left;
        this.top = top;
        this.right = right;
        this.bottom = bottom;
    }

    @Override
    public boolean equals(Object o) {
        return o instanceof PackedGeometryBox b && b.left == left && b.top == top && b.right == right
                && b.bottom == bottom;
    }

    @Override
    public int hashCode() {
        return ((left * 31 + top) * 31 + right) * 31 + bottom;
    }

    @Override
    public String toString() {
        return "[" + left + "," + top + "," + right + "," + bottom + ")";
    }
}
